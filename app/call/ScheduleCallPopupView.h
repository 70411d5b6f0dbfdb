#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the call-time chooser, stored as "Prefabs/ScheduleCallPopup".
class ScheduleCallPopupView {
public:
    static constexpr const char* kPath = "Prefabs/ScheduleCallPopup";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
