/*
 * Listens to the button's click while enabled, flips the playing state on a press, and switches
 * the two glyph objects to match.
 */
#include "app/soundboard/PlayButton.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace MusicPlayerSpace {

void PlayButton::OnEnable()
{
    // The Connected check stops a repeated enable from adding a second listener, which would flip
    // the state twice per press.
    if (auto* button = _button.Get(); button && !_listener.Connected())
        _listener = button->onClick.AddListener([this] { OnPressed(); });
}

void PlayButton::OnDisable()
{
    _listener.Disconnect();
}

void PlayButton::OnPressed()
{
    Show(!_isPlaying);
    onClick.Invoke(_isPlaying);
}

void PlayButton::Show(bool playing)
{
    _isPlaying = playing;
    if (auto* shown = _playButton.Get())
        shown->SetActive(playing);
    if (auto* shown = _pauseButton.Get())
        shown->SetActive(!playing);
    if (auto* button = _button.Get(); button && _targetImage)
        button->SetTargetGraphic(_targetImage.Get());
}

} // namespace MusicPlayerSpace
