#pragma once
#include "app/shell/PopupBase.h"
#include "engine/core/Math.h"
#include "engine/ui/UiRef.h"

#include <vector>

namespace wp {
class Button;
class Image;
class Object;
} // namespace wp

class IntroStep;

// The pages shown at every start of the app, before the home screen: each Next slides the current
// picture away to the left and brings the Next button back in from the right; the last page also
// raises the Start button. Closing (Start, or Next onto a last page that remote configuration
// switched off) gives the "close_intro" interstitial its chance and then shows the home screen.
class IntroPopup : public PopupBase {
public:
    // The pages, in order.
    // Raw: children of this view's template, gone only with the view.
    std::vector<wp::Image*> _introImageList;
    // Resting place of the Next button.
    wp::UiRef<wp::Object> _tfShowButton;
    // Where the Start button goes on the last page.
    wp::UiRef<wp::Object> _tfTopShowButton;
    wp::UiRef<wp::Button> _btnNext;
    wp::UiRef<wp::Button> _btnStart;
    wp::UiRef<IntroStep> _introStep;
    // The intro's native ad view; active only while the intro is open.
    wp::UiRef<wp::Object> nativeAdsLoadOnce;
    int _currentIntro { 0 };
    // Target of the Next button's slide-in.
    wp::UiRef<wp::Object> _moveTf;

    static constexpr float kPageSlideX = -2000;
    static constexpr float kPageSlideDuration = 1;
    static constexpr float kButtonOffsetX = 2000;
    static constexpr float kNextDelay = 1;
    static constexpr float kNextDuration = 0.5f;
    static constexpr float kStartDelay = 2;
    static constexpr float kStartDuration = 0.5f;

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    void OnHide() override;

    // Shows page _currentIntro.
    void ShowIntro();
    void OnBtnNextClick();
    // Closes the intro into the home screen.
    void ShowHomeScreen();

    int PageCount() const { return static_cast<int>(_introImageList.size()); }

private:
    void ResetPages();
    void FinishClosing();

    // Set from the first close request until the intro is shown again, so that a second press
    // while the interstitial is up cannot close it twice.
    bool _isClosing { false };
    // Where the Start button waits until the last page.
    wp::Vec2 _startRest {};
    bool _startRestKnown { false };
};
