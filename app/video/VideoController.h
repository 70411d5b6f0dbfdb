#pragma once
#include "engine/core/Component.h"
#include "engine/media/VideoClip.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <string>

namespace wp {
class RawImage;
class VideoPlayer;
}

// The one wrapper through which the app plays character videos: points its video player at a
// shipped clip (SetClip) or at a clip of the video store (SetUrl), starts and stops it, and tells
// one listener when the video reaches its end. Each place that shows a video owns one controller
// with its own player.
//
// The player's sound plays in the mixer's sounds group and follows the stored sound switch.
// Errors (a missing or broken file) are logged as "Video error: <clip>: <reason>" and reported
// as a `video` event with action "error"; the picture then stays cleared.
class VideoController : public wp::Component {
public:
    // The player, on this object unless the view sets another before the creation step.
    wp::UiRef<wp::VideoPlayer> _videoPlayer;

    // Shows the player's picture in image (its texture is the player's target picture).
    void SetTargetImage(wp::RawImage* image);

    // The clip shipped in the content's "videos" folder under name (a feed record's LocalClip);
    // empty when name is not a plain file name.
    static wp::VideoClip ShippedClip(const std::string& name);

    // Source = the shipped clip; starts preparing. Does not play.
    void SetClip(const wp::VideoClip& clip);
    // Stops, clears the picture, source = the store file of filename; starts preparing. Does not
    // play.
    void SetUrl(const std::string& filename);
    // Plays the current source from its start (as soon as it is prepared); callback (optional)
    // becomes the one end listener.
    void PlayCurrent(std::function<void()> callback = {});
    void PlayClip(const wp::VideoClip& clip, std::function<void()> callback = {});
    void PlayUrl(const std::string& url, std::function<void()> callback = {});
    void PauseVideo();
    void ResumeVideo();
    void StopVideo();
    // Stops and lets go of what the player holds for its clip (decoder, pictures decoded ahead,
    // the picture shown, sound) when the view that shows it goes away; the next play opens the
    // clip again.
    void ReleaseVideo();
    void ReplayVideo();
    void RemoveEndedAction();

    wp::VideoPlayer* Player()
    {
        Bind();
        return _videoPlayer.Get();
    }

protected:
    void Awake() override;
    void Update() override;

private:
    // Finds or adds the player and subscribes to its end, once; every operation calls it, so a
    // controller on an object that has not been active yet works all the same.
    void Bind();
    void SetEndListener(std::function<void()> callback);
    // A source that cannot be opened at all: reported like a player error, nothing to prepare.
    void RefuseSource(const std::string& name, const std::string& reason);
    void ApplySoundSwitch();

    std::function<void()> playbackEndedAction;
    bool _bound { false };
};
