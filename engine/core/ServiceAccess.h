#pragma once
#include "engine/core/Runtime.h"

namespace wp {

// The two ways to reach a service of the current runtime, as statics of the service class
// (`class AdsManager : public Component, public ServiceAccess<AdsManager>`): Find() where a missing
// service is an answer (null), Get() where it is a bug (Services::Get: logged, the process stops).
// Nothing is held, so there is no slot to fill or clear. Inside a component,
// GetRuntime().GetServices() answers the same for the component's own runtime.
template <typename T>
struct ServiceAccess {
    static T* Find() { return Runtime::HasCurrent() ? Runtime::Current().GetServices().Find<T>() : nullptr; }
    static T& Get()
    {
        if (!Runtime::HasCurrent())
            Services::Missing(TypeName<T>());
        return Runtime::Current().GetServices().Get<T>();
    }
};

} // namespace wp
