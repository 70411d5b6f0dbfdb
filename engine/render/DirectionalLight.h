#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace wp {

// The one light of the 3D scene: parallel rays along its object's forward axis, plus an ambient
// term that lights every surface alike. Without one, the scene is lit as if a light were turned
// (50, -30, 0) degrees with the default strengths.
class DirectionalLight : public Component {
public:
    Color color { 1, 1, 1, 1 };
    float intensity { 1 };
    Color ambient { 0.35f, 0.35f, 0.35f, 1 };
    // A contact shadow on the horizontal plane at groundHeight (the GL renderer draws it): a soft
    // round shade under each mesh whose lowest point is near the ground, shadowStrength dark for
    // a mesh that touches it, none for one shadowFade or more above it.
    bool groundShadow { false };
    float groundHeight { 0 };
    float shadowStrength { 0.5f };
    float shadowFade { 0.45f };
};

} // namespace wp
