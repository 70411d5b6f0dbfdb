#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Button;
class Image;
class Object;
} // namespace wp

namespace MusicPlayerSpace {

// The play/pause toggle. A press flips the state, shows the matching picture and reports the
// new state (true: now playing); Play() and Pause() only set the state and picture, for the
// player's own changes (a chosen entry starts, a clip ran out).
class PlayButton : public wp::Component {
public:
    wp::UiEvent<bool> onClick;
    wp::UiRef<wp::Button> _button;
    bool _isPlaying { false };
    // Shown while playing (the pause glyph).
    wp::UiRef<wp::Object> _playButton;
    // Shown while paused (the play glyph).
    wp::UiRef<wp::Object> _pauseButton;
    wp::UiRef<wp::Image> _targetImage;

    void Play() { Show(true); }
    void Pause() { Show(false); }
    bool IsPlaying() const { return _isPlaying; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPressed();
    void Show(bool playing);

    wp::Connection _listener;
};

} // namespace MusicPlayerSpace
