#pragma once
#include "engine/core/Log.h"

#include <exception>
#include <string_view>

namespace wp {

// No exception leaves the frame. Every callback the frame runs (component hooks, tweens and
// delayed calls, dispatched actions, frame hooks, the hosts' frame) goes through this: a throw is
// logged at error level as "<origin> failed: <what>" and the frame goes on. Returns false when
// the callback threw, so the caller can drop what is broken.
template <typename F>
bool RunGuarded(std::string_view origin, F&& callback)
{
    try {
        callback();
        return true;
    } catch (const std::exception& e) {
        Log::Error("{} failed: {}", origin, e.what());
    } catch (...) {
        Log::Error("{} failed: unknown exception", origin);
    }
    return false;
}

} // namespace wp
