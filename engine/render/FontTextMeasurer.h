#pragma once
#include "engine/ui/TextMeasurer.h"

namespace wp {

class Renderer;

// Text sizes for layout, set exactly as the renderer will draw them (same fonts, same line
// breaking), in canvas units. Provide it as the runtime's TextMeasurer service.
class FontTextMeasurer : public TextMeasurer {
public:
    explicit FontTextMeasurer(Renderer& renderer) : _renderer(renderer) { }
    Vec2 Measure(const std::string& utf8, const TextStyle& style, float wrapWidth) override;

private:
    Renderer& _renderer;
};

} // namespace wp
