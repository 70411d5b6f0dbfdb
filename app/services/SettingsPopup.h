#pragma once
#include "app/shell/AnimatedPopup.h"

// The settings popup. Only its name exists so far: no view template is stored for it, so asking
// the UI manager for it logs "Invalid popup SettingsPopup" and shows nothing.
class SettingsPopup : public AnimatedPopup {
};
