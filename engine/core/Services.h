#pragma once
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace wp {

// Services by type, one set per runtime. Backends provide the platform interfaces at start-up
// (owned here); app managers provide themselves when they wake and withdraw when destroyed (not
// owned). Code asks for the type and never sees who provides it, in one of two words: Find<T>()
// where a missing service is an answer (null), Get<T>() where it is a bug (logged, then the
// process stops). Services belong to one runtime, so nothing needs clearing when a run ends.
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

    // The provided service, or null.
    template <typename T>
    T* Find() const
    {
        auto it = _services.find(std::type_index(typeid(T)));
        if (it == _services.end() || (!it->second.owned && it->second.life.expired()))
            return nullptr;
        return static_cast<T*>(it->second.raw);
    }

    // The provided service; a caller that cannot go on without it stops the process with a line
    // naming the type instead of following a null pointer.
    template <typename T>
    T& Get() const
    {
        if (T* found = Find<T>())
            return *found;
        Missing(TypeName<T>());
    }

    [[noreturn]] static void Missing(const std::string& name)
    {
        Log::Error("No {} is provided, and the caller cannot go on without it.", name);
        std::abort();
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
