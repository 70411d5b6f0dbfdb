#pragma once
#include "app/shell/AdViewCover.h"
#include "engine/core/Math.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <memory>
#include <vector>

namespace wp {
class Component;
class Object;
class Runtime;
} // namespace wp

// What the ad views cover. Ads sit on their own overlay canvases above the interface, so any
// screen or popup can end up under one: the ad views register here, and the views that must stay
// usable (a popup's panel, a screen's fixed controls, a scroll view's visible area) lay themselves
// out in what the shown ads leave free (`AdClearance`). Modal dims register too, so an ad view
// drawn above a modal popup is dimmed with everything else under it (`AdViewCover`).
class AdCover {
public:
    // The one of this runtime, made on first use.
    static AdCover& Of(wp::Runtime& runtime);

    // An ad view: it covers its rectangle, grown by keepClear on every side, while it is shown
    // (active, not transparent). Its dim layer (a child "AdDim" over it, taking the touches) is
    // added here. A small button of an ad (a close button) keeps controls further away, so a
    // finger aimed at one does not land on the other.
    void AddView(wp::Object* view, float keepClear = 0);
    // A modal popup's dim layer: while it shows, the ad views above its canvas are dimmed too.
    void AddModalDim(wp::Object* dim);

    // The ad views that still exist (shown or not).
    std::vector<wp::Object*> Views() const;
    // Canvas rectangles (reference canvas, y down) of the ad views shown now, those drawn above
    // view's canvas when a view is given.
    std::vector<wp::Rect> Covered(const wp::Object* view = nullptr) const;
    // Whether a shown modal dim lies under the ad view's canvas (so the view is to be dimmed).
    bool DimmedUnder(const wp::Object& view) const;

    // The lowest y the bottom of a block of view (spanning [left, right] × [top, bottom]) can have
    // without running into a shown ad drawn over it; bottom when nothing is in the way. A block
    // that moves (rather than shortens) is checked at its new place again.
    float FreeBottom(const wp::Object& view, float left, float right, float top, float bottom, bool moves = true) const;

    // The clearances follow the ads at once: an ad view that comes or goes refits the lists and
    // panels in the same frame (AdViewCover), so no frame shows a row under an ad. A clearance
    // (AdClearance) registers its fit with the component that owns it: the fit runs while that
    // component lives and its object is active.
    void AddClearance(wp::Component& owner, std::function<void()> fit);
    void RemoveClearance(const wp::Component& owner);
    void Refit();

    // Name of the dim layer put over each ad view.
    static constexpr const char* DimName = AdViewCover::DimName;

private:
    struct View {
        wp::UiRef<wp::Object> object;
        float keepClear { 0 };
    };
    std::vector<View> _views;
    std::vector<wp::UiRef<wp::Object>> _dims;
    struct Clearance {
        const wp::Component* owner;
        std::weak_ptr<const void> life;
        std::function<void()> fit;
    };
    std::vector<Clearance> _clearances;
};
