#pragma once
#include "engine/ui/LayoutController.h"

namespace wp {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own object to what it asks for (its layout group's totals, its text), per axis,
// around its pivot.
class ContentSizeFitter : public LayoutController {
public:
    FitMode HorizontalFit() const { return _horizontal; }
    void SetHorizontalFit(FitMode m) { _horizontal = m; }
    FitMode VerticalFit() const { return _vertical; }
    void SetVerticalFit(FitMode m) { _vertical = m; }

    bool IsSelfController() const override { return true; }
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

private:
    void Fit(int axis);
    FitMode _horizontal { FitMode::Unconstrained };
    FitMode _vertical { FitMode::Unconstrained };
};

} // namespace wp
