#pragma once

namespace wp {
class Image;
class Object;
class Runtime;
class Text;
} // namespace wp

// The widgets of the loading scene that the loading sequence animates.
struct LoadingScreenWidgets {
    // Raw: what the builder has just made, for the caller to wire up at once; nothing keeps it.
    wp::Object* canvas { nullptr };
    wp::Text* loadingText { nullptr };     // LoadingControl::_loadingText
    wp::Image* loadingFillImage { nullptr }; // LoadingControl::_loadingFillImage
};

// The authored look of the loading scene: its own canvas with the backdrop, the wordmark, the
// progress bar (a horizontally filled picture starting empty) and the "Loading 0%" text. The
// canvas is a root of the active scene, or a child of parent when one is given.
class LoadingScreenView {
public:
    static LoadingScreenWidgets Build(wp::Runtime& runtime, wp::Object* parent = nullptr);
};
