#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the AR screen, stored as the view template "Prefabs/ScreenAR": back and
// album at the top, the character panel's toggle and tray on the right, the joystick at the lower
// left, dance and attack at the lower right, and the middle of the lower edge kept free for the
// record button.
class ScreenARView {
public:
    static constexpr const char* kPath = "Prefabs/ScreenAR";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
