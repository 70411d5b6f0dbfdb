#pragma once
#include "engine/core/Component.h"

namespace wp {

// A component that sets rectangles in the layout pass: layout groups set their children,
// fitters (self controllers) set their own object. The pass runs every controller's horizontal
// step (parents before children; on one object the fitters first), then every vertical step.
class LayoutController : public Component {
public:
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    virtual bool IsSelfController() const { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace wp
