/*
 * Looks the service up afresh on each call and keeps no pointer.
 */
#include "app/shell/ModeControl.h"

#include "engine/core/Runtime.h"

ModeControl* ModeControl::Find()
{
    return wp::Runtime::HasCurrent() ? wp::Runtime::Current().GetServices().Find<ModeControl>() : nullptr;
}
