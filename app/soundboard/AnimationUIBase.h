#pragma once
#include "engine/core/Component.h"

namespace MusicPlayerSpace {

// A small feedback animation of a UI element.
class AnimationUIBase : public wp::Component {
public:
    virtual void PlayAnimation() = 0;
};

} // namespace MusicPlayerSpace
