#pragma once
#include "app/data/CallVideoConfigItem.h"

namespace wp {
class Image;
class Text;
} // namespace wp

// What the ringing and the ended steps show of the caller: its picture, its home behind it and
// its name (missing widgets are skipped).
class CallerDisplay {
public:
    static void Show(wp::Image* avatar, wp::Image* background, wp::Text* name, const CallVideoConfigItem& record);
};
