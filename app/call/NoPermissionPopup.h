#pragma once
#include "app/shell/AnimatedPopup.h"

// Tells the user that the camera is needed. Only its name exists so far: no view template is
// stored for it, so asking the UI manager for it logs "Invalid popup NoPermissionPopup".
class NoPermissionPopup : public AnimatedPopup {
};
