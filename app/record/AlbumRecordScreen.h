#pragma once
#include "app/record/RecordData.h"
#include "app/shell/ScreenBase.h"
#include "engine/core/Tween.h"
#include "engine/ui/Template.h"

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
// Stills are decoded one file at a time on a worker of the screen's own; rebuilding the list
// drops the work of the items it replaces.
class AlbumRecordScreen : public ScreenBase {
public:
    wp::Template _recordVideoItemTemplate;
    wp::Object* _content { nullptr };
    wp::Button* _backButton { nullptr };
    wp::Button* _settingButton { nullptr };
    wp::CanvasGroup* _notiPanel { nullptr };
    // In the note: opens the file manager at the gallery copy (where the phone can show files).
    wp::Button* _showButton { nullptr };
    // Shown while the album has no clip.
    wp::Object* _emptyNote { nullptr };

    AlbumRecordScreen();
    ~AlbumRecordScreen() override;

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    // Rebuilds the items from data; an empty list leaves the items as they are.
    void SetData(const std::vector<RecordData>& data);
    // The saved note; with the copy's path it offers to show the copy while it is visible.
    void ShowNotificationDownloadedSuccess(const std::filesystem::path& saved = {});
    void OnSelectVideo(const RecordData& data);

    // Asks for the still of item; it arrives unless the list is rebuilt first.
    void RequestStill(RecordVideoItem* item, const std::string& path);
    const std::vector<RecordVideoItem*>& Items() const { return _items; }

private:
    void OnSettingButtonClicked();
    void OnBackButtonClicked();
    void OnShowButtonClicked();
    void OfferShow(bool offered);

    std::vector<RecordVideoItem*> _items;
    std::unique_ptr<wp::VideoThumbnailer> _stills;
    wp::ScopedTween _notiScale;
    wp::ScopedTween _notiFade;
    std::filesystem::path _saved;
};
