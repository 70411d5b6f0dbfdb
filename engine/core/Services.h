#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace wp {

// The one way to reach a service: by type, through the runtime's Services. Backends provide the
// platform interfaces at start-up (owned here); app managers provide themselves when they wake and
// withdraw when destroyed (not owned). App code asks for the type (Get<IHaptics>()) and never sees
// who provides it. Services belong to one runtime, so nothing needs clearing when a run ends.
class Services {
public:
    template <typename T>
    void Provide(std::shared_ptr<T> service)
    {
        void* raw = service.get();
        _services[std::type_index(typeid(T))] = Entry { std::move(service), {}, raw };
    }

    // Not owned: the entry lasts while life does (a component passes weak_from_this()) or until
    // the provider withdraws, whichever comes first.
    template <typename T>
    void Provide(T* service, std::weak_ptr<const void> life)
    {
        _services[std::type_index(typeid(T))] = Entry { nullptr, std::move(life), static_cast<void*>(service) };
    }

    // Takes the entry off if it is still this provider's.
    template <typename T>
    void Withdraw(const T* service)
    {
        auto it = _services.find(std::type_index(typeid(T)));
        if (it != _services.end() && it->second.raw == static_cast<const void*>(service))
            _services.erase(it);
    }

    template <typename T>
    T* Get() const
    {
        auto it = _services.find(std::type_index(typeid(T)));
        if (it == _services.end() || (!it->second.owned && it->second.life.expired()))
            return nullptr;
        return static_cast<T*>(it->second.raw);
    }

    void Clear() { _services.clear(); }

private:
    struct Entry {
        std::shared_ptr<void> owned;
        std::weak_ptr<const void> life;
        void* raw { nullptr };
    };
    std::unordered_map<std::type_index, Entry> _services;
};

} // namespace wp
