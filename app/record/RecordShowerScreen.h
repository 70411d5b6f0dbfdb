#pragma once
#include "app/record/RecordData.h"
#include "app/shell/ScreenBase.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiRef.h"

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
    wp::UiRef<wp::Button> _backButton;
    wp::UiRef<wp::RawImage> _previewImage;
    wp::UiRef<wp::VideoPlayer> _videoPlayer;
    wp::UiRef<PlayVideoButton> _playVideoButton;
    wp::UiRef<wp::Text> _videoNameText;

    void OnInit(UIManager* uiManager) override;
    void SetData(const RecordData& data, std::function<void()> onBack = {});
    void OnHide() override;

private:
    void OnPrepared();
    void OnBackButtonClicked();

    wp::ScopedTween _pauseSoon;
    std::function<void()> _onBack;
};
