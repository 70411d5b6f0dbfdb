#pragma once
#include "app/data/ZezIzaVideoConfigItem.h"
#include "app/shell/ScreenBase.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"

#include <set>
#include <string>
#include <vector>

namespace wp {
class Button;
class Object;
class ScrollRect;
class Text;
} // namespace wp

class VideoPlayContent;
class ZezIzaUIItem;
class ZezIzaVideoConfigSO;

// The short-video feed: a list of the characters' videos (main content) and the full-screen
// player (sub content, VideoPlayContent), exactly one of them active. Next and previous walk the
// table in Index order with wrap-around; a locked video asks through UnlockVideoPopup (skip, or
// unlock and play at once: no ad on this path). Unlocks are stored for good in UnlockedVideo.
//
// Server-only videos arrive through the player's background fetch; until one is in the store
// its item is marked "not downloaded yet" and the player says so, then plays it when it lands.
// The feed shows no ads and logs no analytics events.
class ZezIzaScreen : public ScreenBase {
public:
    wp::UiRef<wp::Button> _btnBack;
    wp::UiRef<wp::Button> _btnSetting;
    // The item template: hidden at set-up, cloned next to itself.
    wp::UiRef<ZezIzaUIItem> _cellItem;
    wp::Template _cellTemplate;
    // Raw: rows this view clones under its own list; they go only with it or its next rebuild.
    std::vector<ZezIzaUIItem*> _videoList;
    wp::UiRef<wp::Object> _goMainContent;
    wp::UiRef<wp::Object> _goSubContent;
    wp::UiRef<VideoPlayContent> _subContentController;
    int _currentVideoPlayingIndex { 0 };

    // Set by the view: the list's scroll view and the player's "not downloaded yet" notice.
    wp::UiRef<wp::ScrollRect> _scrollList;
    wp::UiRef<wp::Object> _goWaitingDownload;

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    // Also stops a playing video and returns to the list: a screen hidden from elsewhere (a chat
    // notification closing every view) must not keep playing under the next one.
    void OnHide() override;

    void LoadListVideo();
    virtual void ShowMainContent();
    void ShowSubContent(const ZezIzaVideoConfigItem& record);
    void ClickBack();
    void ClickSetting();
    void ClickVideoItem(ZezIzaUIItem* item);
    void ClickUnlockVideoItem(ZezIzaUIItem* item);
    void HandleClickPlayVideo(ZezIzaUIItem* item);
    // Called by the player's next and previous buttons (virtual: the player's tests stand in
    // for the feed).
    virtual void NextVideo();
    virtual void PrevVideo();
    void PlayNextUnlockedVideo();
    void PlayPrevUnlockedVideo();
    void UnlockAndPlayVideo(const ZezIzaVideoConfigItem& record);

    bool IsShowingPlayer() const;
    // The record the player waits for (not in the store yet), or empty.
    const std::string& WaitingFor() const { return _waitingFor; }

    // Grid of the list (set by the view).
    int _columns { 3 };
    float _cellGapX { 45 };
    float _cellGapY { 40 };
    float _listPadding { 30 };

private:
    enum class Direction { Forward, Backward };
    ZezIzaVideoConfigSO* Table() const;
    const ZezIzaVideoConfigItem* Find(int index) const;
    void Step(Direction direction);
    void Move(Direction direction);
    static void LogNotFound(Direction direction);
    void PlayUnlocked(Direction direction);
    void LayoutCells();
    void Unlock(int index);
    void BindItem(ZezIzaUIItem* item);
    void EnsureDownload(const std::string& name);
    void OnDownloaded(const std::string& name, bool ok);

    std::string _waitingFor;
    // Names asked of the store and not answered yet.
    std::set<std::string> _requested;
};
