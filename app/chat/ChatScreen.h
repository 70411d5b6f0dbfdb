#pragma once
#include "app/shell/ScreenBase.h"

// The chat list. Only its name exists so far: no view template is stored for it, so asking the
// UI manager for it logs "Invalid screen ChatScreen" and shows nothing.
class ChatScreen : public ScreenBase {
public:
    // Arms the simulated incoming chat.
    void TimerSendNewChat() { }
};
