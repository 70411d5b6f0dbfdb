#include "app/shell/ReachCommands.h"

#include "app/shell/AdCover.h"
#include "app/shell/UIBase.h"
#include "engine/automation/CommandRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A control whose shown part is thinner than this is not one a person can aim at.
constexpr float kSmallest = 4;

std::optional<wp::Rect> Intersect(const wp::Rect& a, const wp::Rect& b)
{
    float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    float right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (right - left < kSmallest || bottom - top < kSmallest)
        return std::nullopt;
    return wp::Rect { left, top, right - left, bottom - top };
}

// The part of an element a person sees: inside the screen and every mask above it.
std::optional<wp::Rect> ShownPart(const wp::Object& element)
{
    std::optional<wp::Rect> part = Intersect(wp::RectTransformUtility::CanvasRect(element),
        { 0, 0, wp::Canvas::kReferenceWidth, wp::Canvas::kReferenceHeight });
    for (const wp::Object* o = element.Parent(); o && part; o = o->Parent())
        if (o->GetComponent<wp::RectMask>())
            part = Intersect(*part, wp::RectTransformUtility::CanvasRect(*o));
    return part;
}

bool Shown(const wp::Object& o)
{
    return o.ActiveInHierarchy() && wp::RectTransformUtility::GroupAlpha(o) > 0;
}

bool IsAdView(const std::vector<wp::Object*>& ads, const wp::Object* o)
{
    for (; o; o = o->Parent())
        if (std::find(ads.begin(), ads.end(), o) != ads.end())
            return true;
    return false;
}

// A control and the view it belongs to: a registered screen or popup, or else the canvas it is
// on (a full-screen ad, an overlay of its own).
struct Control {
    wp::Object* object;
    wp::Object* view;
};

// In drawing order (a parent under its children, earlier siblings under later ones), so the view
// of the last thing on screen that takes touches is the top-most view (a popup whose buttons
// are still sliding in is on top already: its background takes the taps). The ads are what may
// stand over a view: they are never the view being checked.
void Collect(wp::Object* o, wp::Object* view, std::vector<Control>& out, wp::Object*& top,
    const std::vector<wp::Object*>& ads)
{
    if (!Shown(*o) || IsAdView(ads, o))
        return;
    if (auto* base = o->GetComponent<UIBase>(); base && base->IsShowing())
        view = o;
    if (auto* graphic = o->GetComponent<wp::Graphic>(); graphic && graphic->Enabled() && graphic->RaycastTarget()
        && wp::RectTransformUtility::GroupsBlockRaycasts(*o) && ShownPart(*o))
        top = view;
    if (auto* control = o->GetComponent<wp::Selectable>(); control && control->Enabled()
        && control->IsInteractable() && wp::InputRouter::ReceivesTouches(*o)
        && wp::RectTransformUtility::GroupsBlockRaycasts(*o) && ShownPart(*o))
        out.push_back({ o, view });
    for (const auto& child : o->Children())
        Collect(child.get(), view, out, top, ads);
}

} // namespace

void RegisterReachCommands(wp::CommandRegistry& registry)
{
    registry.Add("reach", [](const nlohmann::json&, wp::AutomationContext& ctx) {
        wp::UiSystem& ui = wp::UiSystem::Install(ctx.runtime);
        std::vector<wp::Object*> ads = AdCover::Of(ctx.runtime).Views();
        std::vector<Control> controls;
        wp::Object* top = nullptr;
        for (wp::Canvas* canvas : ui.RootCanvases())
            Collect(canvas->GetObject(), canvas->GetObject(), controls, top, ads);
        nlohmann::json faults = nlohmann::json::array();
        nlohmann::json paths = nlohmann::json::array();
        size_t checked = 0;
        for (const Control& control : controls) {
            if (control.view != top)
                continue;
            ++checked;
            const wp::Rect shown = *ShownPart(*control.object);
            paths.push_back({ { "path", control.object->Path() }, { "shown", { shown.x, shown.y, shown.w, shown.h } } });
            wp::Object* hit = ui.Input().PressTargetAt(shown.Center());
            bool reached = false;
            for (const wp::Object* o = hit; o && !reached; o = o->Parent())
                reached = o == control.object;
            if (!reached)
                faults.push_back({ { "element", control.object->Path() },
                    { "hit", hit ? nlohmann::json(hit->Path()) : nlohmann::json(nullptr) } });
        }
        return nlohmann::json { { "view", top ? nlohmann::json(top->Path()) : nlohmann::json(nullptr) },
            { "checked", checked }, { "controls", paths }, { "faults", faults } };
    });
}
