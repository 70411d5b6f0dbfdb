#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <string>
#include <vector>

namespace wp {
class Image;
}

// The intro's step indicator: a badge picture for the current page that pops in, and one dot per
// page with the current one tinted yellow.
class IntroStep : public wp::Component {
public:
    wp::UiRef<wp::Image> _imgStep;
    std::vector<std::string> _spriteSteps;
    // Raw: children of this view's template, gone only with the view.
    std::vector<wp::Image*> _imgSteps;

    static constexpr int kCurrentDotRgb[3] { 255, 235, 4 };
    static constexpr float kPopDuration = 0.5f;

    void ShowIntro(int currentIntro);
};
