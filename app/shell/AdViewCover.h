#pragma once
#include "engine/core/Component.h"

// On an ad view (added by `AdCover::AddView`): dims the view while a modal popup's dim shows
// under its canvas, so the popup's shade covers the ad as it covers the rest of the screen, and
// the ad takes no taps meant for nothing.
class AdViewCover : public wp::Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
};
