#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the feed-locked popup, stored as "Prefabs/CannotZezizaPopup".
class CannotZezizaPopupView {
public:
    static constexpr const char* kPath = "Prefabs/CannotZezizaPopup";
    static constexpr float kMoveDuration = 0.3f;
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
