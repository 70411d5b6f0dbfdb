#pragma once
#include "engine/core/Object.h"

#include <memory>

namespace wp {

// A reference from a widget to another object or component (a scroll view's content, a
// slider's fill). It reads as null once the referenced thing is gone, so a widget never follows
// a dangling pointer.
template <typename T>
class UiRef {
public:
    UiRef() = default;
    UiRef(T* p) { Set(p); } // NOLINT: implicit from a raw pointer on purpose
    void Set(T* p)
    {
        _raw = p;
        _weak = p ? std::weak_ptr<const void>(p->weak_from_this()) : std::weak_ptr<const void>();
    }
    T* Get() const { return _raw && !_weak.expired() ? _raw : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Compares what it reads now, so a gone widget equals null.
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* _raw { nullptr };
    std::weak_ptr<const void> _weak;
};

} // namespace wp
