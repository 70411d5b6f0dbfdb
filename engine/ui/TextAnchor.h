#pragma once

namespace wp {

// Where text sits in its rectangle, and where a layout group puts its children. Row-major from
// the top left, so (value % 3) is the horizontal third and (value / 3) the vertical one.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// 0, 0.5 or 1 along x (left to right) or y (top to bottom).
inline float HorizontalAlignment(TextAnchor a) { return static_cast<int>(a) % 3 * 0.5f; }
inline float VerticalAlignment(TextAnchor a) { return static_cast<int>(a) / 3 * 0.5f; }

} // namespace wp
