#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the intro, stored as the view template "Prefabs/IntroPopup": three
// picture pages with their captions, the step indicator, the Next and Start buttons and the
// intro's native ad slot.
class IntroPopupView {
public:
    static constexpr const char* kPath = "Prefabs/IntroPopup";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
