#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the camera-permission popup, stored as "Prefabs/NoPermissionPopup".
class NoPermissionPopupView {
public:
    static constexpr const char* kPath = "Prefabs/NoPermissionPopup";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
