/*
 * Turns a layout text style into a renderer text request and returns the size the renderer
 * measures for it.
 */
#include "engine/render/FontTextMeasurer.h"

#include "engine/render/Renderer.h"

#include <cmath>

namespace wp {

Vec2 FontTextMeasurer::Measure(const std::string& utf8, const TextStyle& style, float wrapWidth)
{
    TextRequest r;
    r.text = utf8;
    r.pixelSize = style.fontSize;
    r.weight = style.fontStyle == FontStyle::Bold || style.fontStyle == FontStyle::BoldAndItalic ? TextWeight::Bold : TextWeight::Regular;
    r.italic = style.fontStyle == FontStyle::Italic || style.fontStyle == FontStyle::BoldAndItalic;
    r.lineSpacing = style.lineSpacing;
    // The small bias absorbs float error before rounding down: 119.995 becomes 120, while 119.5
    // becomes 119. Without wrapping or a positive width, the request keeps its default wrap width.
    if (style.horizontalOverflow == HorizontalWrap::Wrap && wrapWidth > 0)
        r.wrapWidth = static_cast<int>(std::floor(wrapWidth + 0.01f));
    return _renderer.Text().Measure(r);
}

} // namespace wp
