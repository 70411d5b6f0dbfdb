#pragma once
#include <memory>

namespace wp {
class GeneratedTexture;
}

// The round clock of a caller's row, drawn at run time at the size it is shown: a disc with a
// white rim, two hands and a centre dot. The picture pack has no clock, and a drawn one stays
// sharp at every window size.
struct ClockIcon {
    static std::shared_ptr<wp::GeneratedTexture> Texture(int size, unsigned top, unsigned bottom);
};
