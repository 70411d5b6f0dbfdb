/*
 * Finds the call list by name; a screen of another type gives null.
 */
#include "app/call/CallListControl.h"

#include "app/shell/ScreenBase.h"
#include "app/shell/UIManager.h"

CallListControl* CallListControl::Of(UIManager* ui)
{
    return ui ? dynamic_cast<CallListControl*>(ui->GetScreenNamed(ViewName)) : nullptr;
}
