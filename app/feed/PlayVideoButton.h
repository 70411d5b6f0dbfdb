#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <string>

namespace wp {
class Button;
class Image;
class Object;
class VideoPlayer;
} // namespace wp

// A play/pause toggle over a bare video player (the album's clip viewer). A press pauses a
// playing player or plays a paused one, shows the matching icon, then lets the icon fade out
// (after 1 s, over 1 s) so it does not hide the picture.
//
//     auto* toggle = PlayVideoButton::Build(viewer, "PlayVideoButton");   // icon + button
//     UiBuild::PlaceTopLeft(toggle->GetObject(), 440, 860, 200, 200);
//     toggle->SetData(player);      // when a clip is opened
//     toggle->ResetToDefault();     // when the viewer closes
//
// Until SetData gives it a player, presses do nothing.
class PlayVideoButton : public wp::Component {
public:
    static constexpr float kFadeDelay = 1.f;
    static constexpr float kFadeSeconds = 1.f;

    wp::UiRef<wp::Image> _iconImage;
    std::string _playSprite { "btn_play" };
    std::string _pauseSprite { "btn_pause" };
    wp::UiRef<wp::Button> _button;
    bool _isInit { false };
    wp::UiRef<wp::VideoPlayer> _videoPlayer;

    // Play icon, no player, not initialised.
    void ResetToDefault();
    // Controls player from now on; the play icon fully shown.
    void SetData(wp::VideoPlayer* player);
    void OnPlayButtonClicked();

    // A toggle on a new object under parent: the object's image is the icon and its button the
    // touch target. Place the object afterwards.
    static PlayVideoButton* Build(wp::Object* parent, const std::string& name = "PlayVideoButton");

protected:
    // Finds its button (on its object unless set), binds it and resets.
    void Awake() override;

private:
    void ShowIcon(const std::string& sprite);
};
