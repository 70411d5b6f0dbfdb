#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace wp {

// Platform services by interface type. Backends provide implementations at start-up; app code
// asks for the interface (Get<IHaptics>()) and never sees the backend.
class Services {
public:
    template <typename T>
    void Provide(std::shared_ptr<T> service) { _services[std::type_index(typeid(T))] = std::move(service); }

    template <typename T>
    T* Get() const
    {
        auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    void Clear() { _services.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> _services;
};

} // namespace wp
