#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the rating prompt, stored as "Prefabs/RateUsPopup": five stars, the
// rate button and a later button on the app's panel.
class RateUsPopupView {
public:
    static constexpr const char* kPath = "Prefabs/RateUsPopup";
    static constexpr int StarCount = 5;
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
