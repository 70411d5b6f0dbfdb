#pragma once
#include "engine/ui/LayoutController.h"

namespace wp {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

// Keeps its object at an aspect ratio (width / height): one side follows the other, or the
// object fits inside (or covers) its parent, centred.
class AspectRatioFitter : public LayoutController {
public:
    AspectMode Mode() const { return _mode; }
    void SetMode(AspectMode m) { _mode = m; }
    float AspectRatio() const { return _aspectRatio; }
    void SetAspectRatio(float r) { _aspectRatio = r; }

    bool IsSelfController() const override { return true; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    AspectMode _mode { AspectMode::None };
    float _aspectRatio { 1 };
};

} // namespace wp
