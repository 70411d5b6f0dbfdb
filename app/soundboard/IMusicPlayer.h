#pragma once
#include "app/data/AudioClipContent.h"

namespace MusicPlayerSpace {

// What the sound board screen may ask of its player. The screen knows nothing else about it, so a
// player can be swapped (tests drive the screen with a recording one).
class IMusicPlayer {
public:
    virtual ~IMusicPlayer() = default;

    // Loads the entry's clip, plays it from its start and remembers the entry.
    virtual void SetData(const AudioClipContent& content) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void NextSong() = 0;
    virtual void PreviousSong() = 0;
    virtual void OnSliderStartChange() = 0;
    virtual void OnSliderStopChange() = 0;
    // value: 0..1 of the clip.
    virtual void OnSliderChange(float value) = 0;
    // Length in seconds of the entry's clip; 0 when it cannot be loaded.
    virtual double ClipLength(const AudioClipContent& content) = 0;
};

} // namespace MusicPlayerSpace
