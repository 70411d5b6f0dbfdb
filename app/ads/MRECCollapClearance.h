#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <vector>

// Keeps a view's bottom controls usable while the collapsible MREC is open over the bottom of
// the screen: the targets slide up together until the lowest of them ends above the MREC and its
// close button, and slide back down when it collapses. The MREC itself is not moved.
class MRECCollapClearance : public wp::Component {
public:
    // Space left between the controls and the MREC's close button.
    static constexpr float Margin = 16;
    // Canvas units per second of real time (about 0.2 s for the tallest lift).
    static constexpr float SlideSpeed = 4000;

    // Moved together, so their layout among themselves stays.
    std::vector<wp::UiRef<wp::Object>> _targets {};
    // Shortened from below by the lift, their top kept: what sits above the targets ends above
    // them instead of behind them. A vertical scroll view among them that shows its end (the
    // newest line of a conversation) keeps showing it while its height changes.
    std::vector<wp::UiRef<wp::Object>> _shortened {};

    // How far the targets are lifted now (canvas units).
    float Lift() const { return _lift; }

protected:
    void LateUpdate() override;

private:
    float WantedLift() const;
    void Move(float by);
    void Shorten(wp::Object& object, float by);

    float _lift { 0 };
};
