#pragma once
#include "app/record/RecordData.h"
#include "app/shell/ScreenBase.h"
#include "engine/core/Tween.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace wp {
class Button;
class CanvasGroup;
class Object;
class Text;
class VideoThumbnailer;
struct VideoStill;
} // namespace wp
class RecordVideoItem;

// The album: one item per saved clip (oldest first) with its still picture, name and a button
// that copies it into the gallery; a tap opens the viewer after the "select_record" interstitial.
// Stills are decoded one file at a time on a worker of the screen's own, at the size the picture
// box takes on the screen, and only for the rows in the list's view and a little beyond (nearest
// first); the album opens on their placeholders. The stills kept stay under a byte budget: the
// ones farthest from the view go first and are decoded again when their rows come back.
// Rebuilding the list drops the work of the items it replaces.
class AlbumRecordScreen : public ScreenBase {
public:
    // Memory the stills may take together. The rows near the view always keep theirs (a few
    // hundred kB at the largest window), so this is what is left for rows scrolled away.
    static constexpr size_t kStillBudgetBytes = 4u << 20;

    wp::Template _recordVideoItemTemplate;
    wp::UiRef<wp::Object> _content;
    wp::UiRef<wp::Button> _backButton;
    wp::UiRef<wp::Button> _settingButton;
    wp::UiRef<wp::CanvasGroup> _notiPanel;
    // In the note: opens the file manager at the gallery copy (where the phone can show files).
    wp::UiRef<wp::Button> _showButton;
    // Shown while the album has no clip.
    wp::UiRef<wp::Object> _emptyNote;

    AlbumRecordScreen();
    ~AlbumRecordScreen() override;

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    // Rebuilds the items from data; an empty list leaves the items as they are.
    void SetData(const std::vector<RecordData>& data);
    // The saved note; with the copy's path it offers to show the copy while it is visible.
    void ShowNotificationDownloadedSuccess(const std::filesystem::path& saved = {});
    void OnSelectVideo(const RecordData& data);

    // Asks for the still of the index-th item at most width × height pixels; it arrives unless
    // the list is rebuilt or the row leaves the view's reach first.
    void RequestStill(size_t index, int width, int height);
    const std::vector<RecordVideoItem*>& Items() const { return _items; }
    // The budget the stills keep to (kStillBudgetBytes unless set).
    void SetStillBudgetBytes(size_t bytes) { _stillBudget = bytes; _placeStills = true; }
    // What the items' stills take now, and how many are being decoded.
    size_t StillBytes() const;
    size_t StillsDecoding() const;

    void LateUpdate() override;

private:
    // Where each item's still stands.
    struct StillSlot {
        uint64_t request { 0 }; // being decoded (the thumbnailer's id)
        bool failed { false }; // the clip cannot be read: not asked again
        float scale { 0 }; // screen pixels per canvas unit the still was asked for at
    };
    // Asks for the stills of rows near the view, cancels those of rows gone out of reach and
    // gives up the farthest stills over the budget.
    void PlaceStills();

    void OnSettingButtonClicked();
    void OnBackButtonClicked();
    void OnShowButtonClicked();
    void OfferShow(bool offered);

    // Raw: rows this view clones under its own list; they go only with it or its next rebuild.
    std::vector<RecordVideoItem*> _items;
    std::vector<StillSlot> _slots;
    size_t _stillBudget { kStillBudgetBytes };
    // Set when the rows or their stills changed, so the next frame places the stills again even
    // where the list has not moved.
    bool _placeStills { false };
    // The scroll position and view the stills were last placed for.
    float _placedAt { 0 };
    float _placedScale { 0 };
    std::unique_ptr<wp::VideoThumbnailer> _stills;
    wp::ScopedTween _notiScale;
    wp::ScopedTween _notiFade;
    std::filesystem::path _saved;
};
