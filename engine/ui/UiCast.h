#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <climits>
#include <cstddef>
#include <typeinfo>
#include <unordered_map>

namespace wp {

// What a component's dynamic type says, worked out once per type: compute(c) runs for the first
// component of each dynamic type and its answer is kept for every later one. One cache per Key
// (and thread). The hot paths of the UI (layout, draw list, routing, the hit index) ask every
// component of every element what it is, many times per frame; the answer depends only on the
// dynamic type, since there is no virtual inheritance here.
template <typename Key, typename Value, typename Compute>
Value UiTypeCached(Component* c, Compute compute)
{
    constexpr int kRecent = 8;
    struct Cache {
        // A few recent types in front of the map: an element has few component types.
        const std::type_info* types[kRecent] {};
        Value recent[kRecent] {};
        int next { 0 };
        std::unordered_map<const std::type_info*, Value> all;
    };
    thread_local Cache cache;
    const std::type_info* type = &typeid(*c);
    for (int i = 0; i < kRecent; ++i)
        if (cache.types[i] == type)
            return cache.recent[i];
    auto it = cache.all.find(type);
    if (it == cache.all.end())
        it = cache.all.emplace(type, compute(c)).first;
    cache.types[cache.next] = type;
    cache.recent[cache.next] = it->second;
    cache.next = (cache.next + 1) % kRecent;
    return it->second;
}

// Where the T inside a component lies, as an offset from the component; kUiNoOffset: not a T.
inline constexpr std::ptrdiff_t kUiNoOffset = PTRDIFF_MIN;

template <typename T>
std::ptrdiff_t UiOffsetOf(Component* c)
{
    T* t = dynamic_cast<T*>(c);
    return t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kUiNoOffset;
}

template <typename T>
T* UiAt(Component* c, std::ptrdiff_t offset)
{
    return offset == kUiNoOffset ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

// dynamic_cast<T*> with the offset kept per dynamic type (UiTypeCached).
template <typename T>
T* UiCast(Component* c)
{
    if (!c)
        return nullptr;
    return UiAt<T>(c, UiTypeCached<T, std::ptrdiff_t>(c, &UiOffsetOf<T>));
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
