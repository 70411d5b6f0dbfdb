#pragma once
#include "engine/core/Component.h"

namespace wp {

// Clips everything under its object to the object's canvas rectangle, for drawing and for
// touches (a row scrolled out of the viewport can neither be seen nor tapped).
class RectMask : public Component { };

} // namespace wp
