#pragma once
#include "engine/core/Math.h"
#include "engine/ui/TextStyle.h"

#include <string>

namespace wp {

// Size of a text as it will be drawn, in canvas units. The renderer provides one
// (runtime.GetServices().Provide<TextMeasurer>(...)) so layout and drawing agree.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // wrapWidth > 0: lines wrap at that width (when the style wraps); otherwise no wrapping.
    virtual Vec2 Measure(const std::string& utf8, const TextStyle& style, float wrapWidth) = 0;

    // Used when no measurer is registered (tests, headless runs without fonts): every code point
    // is 0.5 em wide, lines are 1.15 em × lineSpacing high, words wrap greedily.
    static Vec2 Estimate(const std::string& utf8, const TextStyle& style, float wrapWidth);
};

} // namespace wp
