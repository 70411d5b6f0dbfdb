#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the call list, stored as the view template "Prefabs/CallScreen": a top
// bar with back, title and settings, and the scrolling list of callers above the place where the
// ad service puts the screen's MREC.
class CallScreenView {
public:
    static constexpr const char* kPath = "Prefabs/CallScreen";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
