#pragma once
#include "engine/core/Component.h"

#include <functional>

namespace wp {
class Object;
class Runtime;
} // namespace wp

// On an ad view (added by `AdCover::AddView`): dims the view while a modal popup's dim shows
// under its canvas, so the popup's shade covers the ad as it covers the rest of the screen, and
// the ad takes no taps meant for nothing.
class AdViewCover : public wp::Component {
public:
    // Given by the registry that adds the cover.
    struct Handlers {
        // The view came or went: what lays itself out around the ads refits.
        std::function<void(wp::Runtime&)> shownChanged;
        // Whether the view is to be dimmed now.
        std::function<bool(const wp::Object& view)> dimmed;
    };
    // Name of the dim layer, a child of the view.
    static constexpr const char* DimName = "AdDim";

    explicit AdViewCover(Handlers handlers) : _handlers(std::move(handlers)) { }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Handlers _handlers;
};
