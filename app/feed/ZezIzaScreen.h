#pragma once
#include "app/shell/ScreenBase.h"

// The short-video feed. Only its name exists so far: no view template is stored for it, so
// asking the UI manager for it logs "Invalid screen ZezIzaScreen" and shows nothing.
class ZezIzaScreen : public ScreenBase {
};
