/*
 * Lets automation look at the object tree: `find` describes one object in detail and `tree`
 * outlines a subtree or all loaded scenes. Both resolve paths the way the input commands do, so
 * what is found here can be named there. Objects on a canvas are described by their screen
 * rectangle, others by a position worked out through their parents.
 */
#include "engine/automation/CommandRegistry.h"
#include "engine/automation/ObjectPath.h"
#include "engine/automation/UiCommands.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <utility>

namespace wp {

namespace {
    constexpr float kDegToRad = 3.14159265358979f / 180.f;

    // Euler angles applied Z, then X, then Y.
    Vec3 Rotate(Vec3 v, Vec3 euler)
    {
        float z = euler.z * kDegToRad, x = euler.x * kDegToRad, y = euler.y * kDegToRad;
        // The order matters, as each turn works on the result of the one before. With 90 degrees
        // on all three axes, (1, 0, 0) goes to (0, 1, 0), then (0, 0, 1), then back to (1, 0, 0).
        v = { v.x * std::cos(z) - v.y * std::sin(z), v.x * std::sin(z) + v.y * std::cos(z), v.z };
        v = { v.x, v.y * std::cos(x) - v.z * std::sin(x), v.y * std::sin(x) + v.z * std::cos(x) };
        v = { v.x * std::cos(y) + v.z * std::sin(y), v.y, -v.x * std::sin(y) + v.z * std::cos(y) };
        return v;
    }

    // Climbs from the object to its root, applying each parent's scale, then rotation, then
    // offset. A child at (1, 0, 0) under a root at (10, 0, 0), scaled by 2 and turned 90 degrees
    // about Z, becomes (2, 0, 0), (0, 2, 0) and finally (10, 2, 0). The object's own scale and
    // rotation do not move it.
    Vec3 WorldPosition(const Object& o)
    {
        Vec3 p = o.GetTransform().localPosition;
        for (const Object* a = o.Parent(); a; a = a->Parent()) {
            const Transform& t = a->GetTransform();
            p = Rotate({ p.x * t.localScale.x, p.y * t.localScale.y, p.z * t.localScale.z }, t.localEulerAngles) + t.localPosition;
        }
        return p;
    }

    // Clamped first, so values outside 0 to 1 still fit a byte: 1.2 gives 255, and 0.5 gives
    // 127.5, which rounds to 128.
    int Byte(float c) { return static_cast<int>(std::lround(std::clamp(c, 0.f, 1.f) * 255)); }

    nlohmann::json Describe(Object& o)
    {
        nlohmann::json r;
        r["found"] = true;
        r["name"] = o.Name();
        r["path"] = o.Path();
        bool active = o.ActiveInHierarchy();
        float alpha = RectTransformUtility::EffectiveAlpha(o);
        r["active"] = active;
        // Tells only that the object is active and not fully transparent; it may still be covered
        // or off the screen.
        r["visible"] = active && alpha > 0;
        r["alpha"] = alpha;
        r["touchable"] = InputRouter::ReceivesTouches(o);
        auto* selectable = o.GetComponent<Selectable>();
        // A selectable answers for itself; for other objects only the groups around them decide.
        // An inactive object is not interactable in either case.
        r["interactable"] = active && (selectable ? selectable->IsInteractable() : RectTransformUtility::GroupsAllowInteraction(o));

        const Transform& t = std::as_const(o).GetTransform();
        UiGeometry g = RectTransformUtility::Geometry(o);
        // A reply has either "rect" and "anchored" or "position", so the key present tells a
        // caller which kind of object it got.
        if (g.onCanvas) {
            r["rect"] = { g.rect.x, g.rect.y, g.rect.w, g.rect.h };
            r["anchored"] = { t.anchoredPosition.x, t.anchoredPosition.y };
        } else {
            Vec3 p = WorldPosition(o);
            r["position"] = { p.x, p.y, p.z };
        }
        r["scale"] = { t.localScale.x, t.localScale.y, t.localScale.z };
        r["rotation"] = { t.localEulerAngles.x, t.localEulerAngles.y, t.localEulerAngles.z };

        // The input field is asked first, so an object with both components reports the field's
        // text.
        if (auto* field = o.GetComponent<InputField>())
            r["text"] = field->GetText();
        else if (auto* text = o.GetComponent<Text>())
            r["text"] = text->GetText();
        if (auto* image = o.GetComponent<Image>()) {
            r["image"] = image->Sprite();
            if (image->Type() == ImageType::Filled)
                r["fill"] = image->FillAmount();
        }
        if (auto* graphic = o.GetComponent<Graphic>()) {
            const Color& c = graphic->GetColor();
            r["color"] = { Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a) };
        }
        // A scroll area has one "value": the horizontal position only when it scrolls horizontally
        // and not vertically, otherwise the vertical one.
        if (auto* slider = o.GetComponent<Slider>())
            r["value"] = slider->Value();
        else if (auto* scroll = o.GetComponent<ScrollRect>())
            r["value"] = scroll->Vertical() || !scroll->Horizontal() ? scroll->VerticalNormalizedPosition() : scroll->HorizontalNormalizedPosition();

        nlohmann::json children = nlohmann::json::array();
        for (auto& c : o.Children())
            if (!c->IsDestroyed())
                children.push_back(c->Name());
        r["children"] = children;
        return r;
    }

    // Recurses through the whole subtree, inactive objects included. It walks only children that
    // exist, so rows a recycled list has not built are absent, though a path naming one can still
    // build it.
    nlohmann::json Tree(const Object& o)
    {
        nlohmann::json children = nlohmann::json::array();
        for (auto& c : o.Children())
            if (!c->IsDestroyed())
                children.push_back(Tree(*c));
        return { { "name", o.Name() }, { "active", o.ActiveInHierarchy() }, { "alpha", RectTransformUtility::EffectiveAlpha(o) },
            { "children", children } };
    }
}

void RegisterWidgetCommands(CommandRegistry& registry)
{
    registry.Add("find", [](const nlohmann::json& req, AutomationContext& ctx) {
        std::string path = RequireString(req, "path");
        Object* o = ObjectPath::Resolve(ctx.runtime, path);
        // A missing object is a normal answer here, so a caller can poll for something to appear
        // or go away. `tree` and the input commands raise an error instead.
        if (!o)
            return nlohmann::json { { "found", false } };
        return Describe(*o);
    });

    registry.Add("tree", [](const nlohmann::json& req, AutomationContext& ctx) {
        if (req.contains("path")) {
            std::string path = RequireString(req, "path");
            Object* o = ObjectPath::Resolve(ctx.runtime, path);
            if (!o)
                throw AutomationError("nothing found at " + path);
            return nlohmann::json { { "tree", Tree(*o) } };
        }
        // Several scenes can each have several roots, so they are put under a nameless node that
        // has the same keys as a real one; a caller can walk both kinds of reply with the same
        // code.
        nlohmann::json roots = nlohmann::json::array();
        for (Scene* s : ctx.runtime.LoadedScenes())
            for (auto& r : s->Roots())
                if (!r->IsDestroyed())
                    roots.push_back(Tree(*r));
        return nlohmann::json { { "tree", { { "name", "" }, { "active", true }, { "alpha", 1 }, { "children", roots } } } };
    });
}

} // namespace wp
