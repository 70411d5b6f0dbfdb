#pragma once
#include "app/record/RecordData.h"
#include "app/shell/ScreenBase.h"
#include "engine/core/Tween.h"

#include <functional>

namespace wp {
class Button;
class RawImage;
class Text;
class VideoPlayer;
} // namespace wp
class PlayVideoButton;

// The clip viewer: opens on the clip's first picture with the play symbol; the play/pause button
// plays and pauses it. A clip whose file is gone is logged and leaves the button without a player.
// The back button stops the clip and runs what the opener gave (the album shows itself again).
class RecordShowerScreen : public ScreenBase {
public:
    wp::Button* _backButton { nullptr };
    wp::RawImage* _previewImage { nullptr };
    wp::VideoPlayer* _videoPlayer { nullptr };
    PlayVideoButton* _playVideoButton { nullptr };
    wp::Text* _videoNameText { nullptr };

    void OnInit(UIManager* uiManager) override;
    void SetData(const RecordData& data, std::function<void()> onBack = {});
    void OnHide() override;

private:
    void OnPrepared();
    void OnBackButtonClicked();

    wp::ScopedTween _pauseSoon;
    std::function<void()> _onBack;
};
