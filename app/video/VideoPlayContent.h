#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <vector>

class VideoController;

namespace wp {
class Button;
class Image;
}

// The feed's full-screen player (the feed screen's sub content): one feed video over the whole
// screen with back, play, pause, next and previous buttons. It does not choose videos: next,
// previous and back go to the handlers its parent (the feed screen) gives, which loads the chosen
// video into VideoController() and then calls PlayVideo.
//
// Controls auto-hide: every touch of the screen (_btnShowUI), of pause, play, next or previous,
// and the end of the video fade the controls in (20 alpha per second), keep them 3 s, fade them
// out over 0.5 s and make their buttons unclickable 0.5 s later (game time).
class VideoPlayContent : public wp::Component {
public:
    static constexpr float kFadeInSpeed = 20.f;
    static constexpr float kShowSeconds = 3.f;
    static constexpr float kFadeOutSeconds = 0.5f;

    // Set by the view template.
    wp::UiRef<wp::Button> _btnBack;
    wp::UiRef<wp::Button> _btnShowUI;
    wp::UiRef<wp::Button> _btnNext;
    wp::UiRef<wp::Button> _btnPrev;
    wp::UiRef<wp::Button> _btnPause;
    wp::UiRef<wp::Button> _btnPlay;
    ::VideoController* _videoController { nullptr };
    // Raw: children of this view's template, gone only with the view.
    std::vector<wp::Image*> _uiImageList {};
    std::vector<wp::Button*> _uiButtonList {};

    ::VideoController* VideoController() const { return _videoController; }

    // What next, previous and back ask of the parent, after the player's own part.
    struct Handlers {
        std::function<void()> next;
        std::function<void()> previous;
        std::function<void()> back;
    };

    // Once, by the feed screen: keeps its handlers, starts the background fetch of the feed videos
    // that are not shipped and binds the buttons (replacing earlier handlers and bindings).
    void Init(Handlers handlers);
    void CheckDownloadVideoByURL();
    // Plays the loaded video from its start with the controls shown; they show again at its end.
    void PlayVideo();
    void ClickShowUI();
    void ClickPause();
    void ClickPlay();
    void ClickNext();
    void ClickPrev();
    void ClickBack();

private:
    wp::Routine IEShowUI();
    void ShowPlayButton(bool play);

    Handlers _handlers {};
    wp::RoutineHandle _showUIRoutine {};
};
