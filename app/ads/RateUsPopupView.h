#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layouts of the rating prompt on the app's panel with five stars: the popup
// ("Prefabs/RateUsPopup", with the rate and later buttons) and the plain component that asks
// once per install ("Prefabs/RateUsPopupUI", stars only; it rates when the stars are coloured).
class RateUsPopupView {
public:
    static constexpr const char* kPath = "Prefabs/RateUsPopup";
    static constexpr const char* kPromptPath = "Prefabs/RateUsPopupUI";
    static constexpr int StarCount = 5;
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
    static wp::Object* BuildPrompt(wp::Object* parent);
};
