#include "app/shell/AdCover.h"

#include "app/shell/AdViewCover.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <memory>

namespace {

bool Shown(const wp::Object& object)
{
    return object.ActiveInHierarchy() && wp::RectTransformUtility::GroupAlpha(object) > 0;
}

// The canvas an object is drawn with: the outermost canvas above it.
const wp::Canvas* RootCanvas(const wp::Object& object)
{
    const wp::Canvas* found = nullptr;
    for (const wp::Object* o = &object; o; o = o->Parent())
        if (auto* canvas = o->GetComponent<wp::Canvas>())
            found = canvas;
    return found;
}

// Whether a is drawn before (under) b, as the draw list orders root canvases.
bool DrawnUnder(const wp::Canvas* a, const wp::Canvas* b)
{
    if (!a || !b)
        return false;
    auto rank = [](const wp::Canvas* c) { return c->RenderMode() == wp::CanvasRenderMode::Overlay ? 1 : 0; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b);
    return a->SortingOrder() < b->SortingOrder();
}

bool Gone(const wp::UiRef<wp::Object>& ref) { return !ref.Get() || ref->IsDestroyed(); }

} // namespace

AdCover& AdCover::Of(wp::Runtime& runtime)
{
    if (auto* existing = runtime.GetServices().Find<AdCover>())
        return *existing;
    auto created = std::make_shared<AdCover>();
    runtime.GetServices().Provide<AdCover>(created);
    return *created;
}

void AdCover::AddView(wp::Object* view, float keepClear)
{
    std::erase_if(_views, [](const View& v) { return Gone(v.object); });
    if (!view)
        return;
    _views.push_back({ view, keepClear });
    wp::Object* dim = view->GetRuntime().CreateObject(DimName, view);
    dim->GetTransform().StretchToParent();
    // The same shade as the popups' own dims; it takes the touches, as the popup's dim does
    // everywhere else.
    dim->AddComponent<wp::Image>()->SetColor({ 0, 0, 0, 0.6f });
    // A control of its own that does nothing: a tap on the dim must not reach the ad's button.
    dim->AddComponent<wp::Button>();
    dim->SetActive(false);
    // The cover asks this registry through the runtime it lives in, so it holds nothing that a
    // run could outlive.
    view->AddComponent<AdViewCover>(AdViewCover::Handlers {
        .shownChanged = [](wp::Runtime& runtime) { Of(runtime).Refit(); },
        .dimmed = [](const wp::Object& shown) { return Of(shown.GetRuntime()).DimmedUnder(shown); },
    });
}

void AdCover::AddClearance(wp::Component& owner, std::function<void()> fit)
{
    std::erase_if(_clearances, [](const Clearance& c) { return c.life.expired(); });
    _clearances.push_back({ &owner, owner.weak_from_this(), std::move(fit) });
}

void AdCover::RemoveClearance(const wp::Component& owner)
{
    std::erase_if(_clearances, [&owner](const Clearance& c) { return c.owner == &owner || c.life.expired(); });
}

void AdCover::Refit()
{
    // A copy: fitting moves things, which must not change the list being walked.
    const auto clearances = _clearances;
    for (const Clearance& c : clearances)
        if (auto alive = c.life.lock(); alive && !c.owner->IsDestroyed() && c.owner->GetObject()->ActiveInHierarchy() && c.fit)
            c.fit();
}

void AdCover::AddModalDim(wp::Object* dim)
{
    std::erase_if(_dims, Gone);
    if (dim)
        _dims.emplace_back(dim);
}

std::vector<wp::Object*> AdCover::Views() const
{
    std::vector<wp::Object*> views;
    for (const View& v : _views)
        if (!Gone(v.object))
            views.push_back(v.object.Get());
    return views;
}

std::vector<wp::Rect> AdCover::Covered(const wp::Object* under) const
{
    std::vector<wp::Rect> rects;
    const wp::Canvas* underCanvas = under ? RootCanvas(*under) : nullptr;
    for (const View& v : _views) {
        wp::Object* view = v.object.Get();
        if (Gone(v.object) || !Shown(*view))
            continue;
        if (under && !DrawnUnder(underCanvas, RootCanvas(*view)))
            continue;
        wp::Rect r = wp::RectTransformUtility::CanvasRect(*view);
        rects.push_back({ r.x - v.keepClear, r.y - v.keepClear, r.w + 2 * v.keepClear, r.h + 2 * v.keepClear });
    }
    return rects;
}

bool AdCover::DimmedUnder(const wp::Object& view) const
{
    const wp::Canvas* viewCanvas = RootCanvas(view);
    for (const auto& ref : _dims) {
        wp::Object* dim = ref.Get();
        if (dim && !dim->IsDestroyed() && Shown(*dim) && DrawnUnder(RootCanvas(*dim), viewCanvas))
            return true;
    }
    return false;
}

float AdCover::FreeBottom(const wp::Object& view, float left, float right, float top, float bottom, bool moves) const
{
    const std::vector<wp::Rect> covered = Covered(&view);
    const float height = bottom - top;
    float free = bottom;
    // Moving the block up may bring it onto another ad (a close button above the MREC): look
    // again at the new place until nothing more is in the way.
    for (size_t pass = 0; pass <= covered.size(); ++pass) {
        const float blockTop = moves ? free - height : top, blockBottom = free;
        float next = free;
        for (const wp::Rect& r : covered) {
            if (r.x >= right || r.x + r.w <= left || r.y + r.h <= blockTop || r.y >= blockBottom)
                continue;
            // A list cannot get clear of an ad over its top edge by ending higher; a block that
            // moves goes above whatever ad it overlaps.
            if (!moves && r.y <= blockTop && r.y + r.h <= blockBottom)
                continue;
            next = std::min(next, r.y);
        }
        if (next == free)
            break;
        free = next;
        // Past the top of the screen there is nothing more to look at: the caller makes the
        // block fit (a panel shrinks, controls stop at the top).
        if (moves && free - height < 0)
            break;
    }
    return free;
}
