#pragma once

// The layers views are placed in; each has its own container on the canvas, in this order, so
// popups sit above screens and the always-on-top layer above both.
enum class EUILayer {
    Screen = 0,
    Popup = 1,
    AlwaysOnTop = 2,
};

inline constexpr int kUILayerCount = 3;
