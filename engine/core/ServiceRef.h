#pragma once
#include "engine/core/Runtime.h"

namespace wp {

// A static accessor with the seed's spelling (`AdsManager::instance->ShowBanner()`) over the
// current runtime's Services. It holds nothing, so there is no slot to fill or clear: it is null
// until the manager provides itself and again after it withdraws. Inside a component prefer
// GetRuntime().GetServices().Get<T>().
template <typename T>
struct ServiceRef {
    T* Get() const { return Runtime::HasCurrent() ? Runtime::Current().GetServices().Get<T>() : nullptr; }
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }
};

} // namespace wp
