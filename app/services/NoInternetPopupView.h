#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the no-internet notice: "Prefabs/NoInternetPopup" (the always-on-top
// popup of the home scene) and the same content for the loading scene's PopupInternetConnection.
class NoInternetPopupView {
public:
    static constexpr const char* kPath = "Prefabs/NoInternetPopup";
    // Above the ad views and full-screen ads, below the toasts.
    static constexpr int kSortingOrder = 31500;
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
    // The loading scene's notice: a PopupInternetConnection on its own object under parent.
    static wp::Object* BuildConnectionNotice(wp::Runtime& runtime, wp::Object* parent);

private:
    // Shade, panel, picture, texts and the OK button under root; the OK button is returned.
    static wp::Object* BuildContent(wp::Runtime& runtime, wp::Object* root);
};
