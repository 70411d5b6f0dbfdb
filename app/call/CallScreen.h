#pragma once
#include "app/shell/ScreenBase.h"

// The call list. Only its name exists so far: no view template is stored for it, so asking the
// UI manager for it logs "Invalid screen CallScreen" and shows nothing.
class CallScreen : public ScreenBase {
public:
    // Arms the random incoming call.
    void TimerNewRandomCall() { }
};
