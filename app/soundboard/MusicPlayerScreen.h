#pragma once
#include "app/data/AudioClipConfig.h"
#include "app/shell/ScreenBase.h"
#include "app/soundboard/IMusicPlayer.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"

#include <optional>
#include <string>
#include <vector>

namespace wp {
class Button;
class Object;
class RecycledList;
class ScrollRect;
class Text;
} // namespace wp

namespace MusicPlayerSpace {

class MusicPlayerItem;
class PlayButton;
class SliderMusic;

// The sound board: the list of sounds (with native-ad slots after every third one), the
// play/pause, next and previous buttons, the position slider and the elapsed and total times.
// It talks to the player only through IMusicPlayer; the player builds the list once
// (LoadData) and keeps the slider and times current.
class MusicPlayerScreen : public ScreenBase {
public:
    // Raw: an interface, which a UiRef cannot watch; the sound board's manager sets it and lives in the same scene.
    IMusicPlayer* _musicPlayer { nullptr };
    wp::UiRef<wp::Button> _backButton;
    wp::UiRef<wp::Button> _settingButton;
    wp::UiRef<wp::Object> _container;
    wp::Template _itemTemplate;
    wp::UiRef<SliderMusic> _slider;
    wp::UiRef<PlayButton> _playButton;
    wp::UiRef<wp::Button> _nextButton;
    wp::UiRef<wp::Button> _previousButton;
    wp::UiRef<wp::Text> _startTimeText;
    wp::UiRef<wp::Text> _endTimeText;
    wp::UiRef<wp::ScrollRect> _scollRect;
    // The native-ad slot put after every third entry; an empty slot until a native ad fills it.
    wp::Template _nativeAdsLoadOnce;
    // Rows are built only near the list's viewport and reused as it scrolls: "_itemTemplate (k)"
    // shows the playlist's entry k, "_nativeAdsLoadOnce (j)" is the slot after the j-th third.
    wp::UiRef<wp::RecycledList> _rows;
    // Raw: every row view and slot view made so far (shown or kept for reuse), cloned under this
    // view's own list; they go only with it.
    std::vector<MusicPlayerItem*> _items;
    // Raw: ad slots this view clones under its own list; they go only with it.
    std::vector<wp::Object*> _nativeAdsLoadOnces;

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    void OnHide() override;

    void Initialize();
    void ShowNative(bool isShow);
    // Builds the list from the playlist (once) and shows 00:00 on both times.
    void LoadData(const AudioClipConfig& config);
    // Highlights the entry's view and shows its clip's length as the total time. Does not play.
    void SetCurrentSong(const AudioClipContent& content);
    void UpdateTime(double t);
    // Moves the slider and reports the value to the player, which seeks there.
    void UpdateSlider(float value);
    // Moves the slider to show the player's progress without seeking.
    void ShowProgress(float value);
    void ResetButtonPlay();
    void SetMusicPlayer(IMusicPlayer* player) { _musicPlayer = player; }
    static std::string GetTime(double t);

    // The view with this entry id (built for it if the list had not built it), or null.
    MusicPlayerItem* ItemOf(int id);
    // Native slots kept built (and loading) wherever they stand while the board shows.
    static constexpr size_t kSlotsKept = 3;

private:
    void OnMusicItemClicked(MusicPlayerItem* view);
    void Highlight(MusicPlayerItem* view);
    void SetTotalTime(const AudioClipContent& content);
    void ClickBack();
    void ClickSetting();
    void ClickPlay(bool playing);
    void ClickNext();
    void ClickPrevious();
    void LeaveToHome();
    void StepNext();
    void StepPrevious();
    // Runs then() after the interstitial at this placement; at once without an ad manager.
    void AfterInterstitial(const std::string& placement, void (MusicPlayerScreen::*then)());

    // The list's entries: a playlist entry's row, or a native slot.
    struct Entry {
        bool slot { false };
        size_t index { 0 };
    };
    void Arrange();

    bool _listBuilt { false };
    std::vector<AudioClipContent> _contents;
    std::vector<Entry> _entries;
    std::optional<int> _currentId;
    bool _nativeShown { false };
};

} // namespace MusicPlayerSpace
