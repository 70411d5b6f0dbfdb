#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <typeinfo>
#include <unordered_map>

namespace wp {

// dynamic_cast<T*> for the hot paths of the UI (layout, draw list, routing), which ask every
// component of every element what it is, many times per frame. The answer depends only on the
// component's dynamic type (there is no virtual inheritance here), so the offset found by the
// first dynamic_cast of each type is kept and reused.
template <typename T>
T* UiCast(Component* c)
{
    if (!c)
        return nullptr;
    constexpr std::ptrdiff_t kNo = PTRDIFF_MIN;
    constexpr int kRecent = 8;
    struct Cache {
        // A few recent types in front of the map: an element has few component types.
        const std::type_info* types[kRecent] {};
        std::ptrdiff_t recent[kRecent] {};
        int next { 0 };
        std::unordered_map<const std::type_info*, std::ptrdiff_t> all;
    };
    thread_local Cache cache;
    const std::type_info* type = &typeid(*c);
    std::ptrdiff_t offset = kNo;
    int i = 0;
    for (; i < kRecent; ++i)
        if (cache.types[i] == type) {
            offset = cache.recent[i];
            break;
        }
    if (i == kRecent) {
        auto it = cache.all.find(type);
        if (it == cache.all.end()) {
            T* t = dynamic_cast<T*>(c);
            offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNo;
            cache.all.emplace(type, offset);
        } else {
            offset = it->second;
        }
        cache.types[cache.next] = type;
        cache.recent[cache.next] = offset;
        cache.next = (cache.next + 1) % kRecent;
    }
    return offset == kNo ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

// The first component of type T on the object (enabled or not), like Object::GetComponent.
template <typename T>
T* UiComponent(const Object& o)
{
    for (auto& c : o.Components())
        if (T* t = UiCast<T>(c.get()))
            return t;
    return nullptr;
}

} // namespace wp
