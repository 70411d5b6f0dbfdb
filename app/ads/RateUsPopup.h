#pragma once
#include "app/shell/AnimatedPopup.h"

// The rating prompt. Only its name exists so far: no view template is stored for it, so asking
// the UI manager for it logs "Invalid popup RateUsPopup".
class RateUsPopup : public AnimatedPopup {
};
