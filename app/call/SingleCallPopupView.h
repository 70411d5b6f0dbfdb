#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the call popup, stored as the view template "Prefabs/SingleCallPopup":
// its three full-screen steps, laid out around the places where the ad service puts the MREC
// while each of them shows (centre while ringing, custom once the call has ended) and the banner.
class SingleCallPopupView {
public:
    static constexpr const char* kPath = "Prefabs/SingleCallPopup";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
