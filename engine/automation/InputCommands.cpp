/*
 * Plays the user's part for automation: requests become touches, key presses and text given to the
 * input router, and frames are run so the app reacts before the reply goes out. Commands that name
 * an object resolve its path first, and the touch ones aim at the centre of its canvas rectangle.
 * Touch commands clear the router's record of the last press, press, run a frame and report as
 * "hit" what that press recorded. A touch left down by `hold` is shared state that `tap`, `tap_at`
 * and `drag` read to pick another pointer id, and that `release` ends.
 */
#include "engine/automation/CommandRegistry.h"
#include "engine/automation/ObjectPath.h"
#include "engine/automation/UiCommands.h"
#include "engine/core/Object.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <memory>
#include <utility>

namespace wp {

namespace {
    // The touch a `hold` left down, until `release`.
    struct HeldTouch {
        // While false, the other two fields are leftovers and must not be used.
        bool held { false };
        int pointerId { 0 };
        // Where the finger last was, offset included, so that the touch goes up there and not at
        // its starting point.
        Vec2 position {};
    };

    Object* RequireObject(const nlohmann::json& req, AutomationContext& ctx)
    {
        std::string path = RequireString(req, "path");
        Object* o = ObjectPath::Resolve(ctx.runtime, path);
        if (!o)
            throw AutomationError("nothing found at " + path);
        return o;
    }

    // The point is in the same space as the "rect" that `find` reports. Nothing here checks
    // whether another object covers it; the caller learns that from "hit" in the reply.
    Vec2 CentreOf(const nlohmann::json& req, AutomationContext& ctx)
    {
        Object* o = RequireObject(req, ctx);
        UiGeometry g = RectTransformUtility::Geometry(*o);
        if (!g.onCanvas)
            throw AutomationError(o->Path() + " is not on a canvas");
        return g.rect.Center();
    }

    nlohmann::json HitReply(InputRouter& router)
    {
        // The path may be absent or empty when the press recorded no object; both become a JSON
        // null, so a caller has one case to test.
        const auto& path = router.LastPressPath();
        return { { "hit", path && !path->empty() ? nlohmann::json(*path) : nlohmann::json(nullptr) } };
    }

    // A second finger while one is held (multi-touch off: the app ignores it, as a phone would).
    int FreePointer(const HeldTouch& held) { return held.held ? held.pointerId + 1 : 0; }

    nlohmann::json Tap(Vec2 p, AutomationContext& ctx, const HeldTouch& held)
    {
        InputRouter& router = UiSystem::Install(ctx.runtime).Input();
        int id = FreePointer(held);
        // Without this, a press that records nothing would report the path of an earlier one.
        router.ForgetLastPress();
        router.TouchDown(id, p);
        ctx.host.RunFrames(1);
        // Read after the press has had its frame and before the touch goes up, so the reply
        // describes the press and not what the release led to.
        nlohmann::json reply = HitReply(router);
        router.TouchUp(id, p);
        ctx.host.RunFrames(1);
        return reply;
    }
}

void RegisterInputCommands(CommandRegistry& registry)
{
    // The handlers outlive this call, so the touch lives on the heap and each handler that needs
    // it holds a share of the same one. A plain local captured by reference would dangle.
    auto held = std::make_shared<HeldTouch>();

    registry.Add("tap", [held](const nlohmann::json& req, AutomationContext& ctx) { return Tap(CentreOf(req, ctx), ctx, *held); });

    registry.Add("tap_at", [held](const nlohmann::json& req, AutomationContext& ctx) {
        Vec2 p { static_cast<float>(RequireNumber(req, "x")), static_cast<float>(RequireNumber(req, "y")) };
        return Tap(p, ctx, *held);
    });

    // A key of the keyboard (or the phone's back key), handled at the start of the next frame.
    registry.Add("key", [](const nlohmann::json& req, AutomationContext& ctx) {
        const std::string name = RequireString(req, "key");
        static const std::pair<const char*, KeyCode> keys[] = {
            { "escape", KeyCode::Escape }, { "back", KeyCode::Escape }, { "enter", KeyCode::Enter }, { "backspace", KeyCode::Backspace }
        };
        // A match returns from inside the loop, so getting past it means the name is not in the
        // table. A new key needs an entry there and a mention in the error text.
        for (const auto& [keyName, code] : keys) {
            if (name == keyName) {
                UiSystem::Install(ctx.runtime).Input().Key(code);
                ctx.host.RunFrames(1);
                return nlohmann::json::object();
            }
        }
        throw AutomationError("unknown key \"" + name + "\" (escape, back, enter, backspace)");
    });

    registry.Add("type", [](const nlohmann::json& req, AutomationContext& ctx) {
        Object* o = RequireObject(req, ctx);
        std::string text = RequireString(req, "text");
        auto* field = o->GetComponent<InputField>();
        if (!field)
            throw AutomationError(o->Path() + " is not a text input");
        // Focus moves to the field before its text is replaced. No frame is run here, so whatever
        // the app does in its next frame is not yet done when the reply is made.
        UiSystem::Install(ctx.runtime).Input().SetFocus(field);
        field->SetText(text);
        return nlohmann::json { { "text", field->GetText() } };
    });

    registry.Add("drag", [held](const nlohmann::json& req, AutomationContext& ctx) {
        Vec2 start = CentreOf(req, ctx);
        Vec2 d { static_cast<float>(RequireNumber(req, "dx")), static_cast<float>(RequireNumber(req, "dy")) };
        double seconds = OptionalNumber(req, "seconds", 0.25);
        if (seconds < 0 || !std::isfinite(seconds))
            throw AutomationError("\"seconds\" must not be negative");
        // At least one move, so "seconds": 0 still jumps to the end point. With 0.25 s at 60
        // frames a second, lround gives 15 moves of one frame each; the press and release frames
        // make it 17.
        int frames = std::max(1, static_cast<int>(std::lround(seconds * ctx.host.FramesPerSecond())));
        InputRouter& router = UiSystem::Install(ctx.runtime).Input();
        int id = FreePointer(*held);
        router.ForgetLastPress();
        router.TouchDown(id, start);
        ctx.host.RunFrames(1);
        nlohmann::json reply = HitReply(router);
        Vec2 p = start;
        for (int i = 1; i <= frames; ++i) {
            // Each point is worked out from the start, not from the point before, so rounding does
            // not build up; at i == frames the factor is exactly 1 and the touch ends at start +
            // d.
            p = start + d * (static_cast<float>(i) / frames);
            router.TouchMove(id, p);
            ctx.host.RunFrames(1);
        }
        router.TouchUp(id, p);
        ctx.host.RunFrames(1);
        return reply;
    });

    registry.Add("hold", [held](const nlohmann::json& req, AutomationContext& ctx) {
        Vec2 start = CentreOf(req, ctx);
        Vec2 d { static_cast<float>(OptionalNumber(req, "dx", 0)), static_cast<float>(OptionalNumber(req, "dy", 0)) };
        InputRouter& router = UiSystem::Install(ctx.runtime).Input();
        // Only one touch can be held, so a second `hold` lifts the first where it was. The target
        // was resolved above, so a bad path fails with the old touch still down.
        if (held->held) {
            router.TouchUp(held->pointerId, held->position);
            held->held = false;
        }
        router.ForgetLastPress();
        router.TouchDown(0, start);
        ctx.host.RunFrames(1);
        nlohmann::json reply = HitReply(router);
        // The offset is applied in a single move after the press frame; without "dx" and "dy"
        // there is no move and no second frame.
        Vec2 p = start + d;
        if (d.x != 0 || d.y != 0) {
            router.TouchMove(0, p);
            ctx.host.RunFrames(1);
        }
        *held = { true, 0, p };
        return reply;
    });

    registry.Add("release", [held](const nlohmann::json&, AutomationContext& ctx) {
        if (!held->held)
            throw AutomationError("no touch is held");
        InputRouter& router = UiSystem::Install(ctx.runtime).Input();
        router.TouchUp(held->pointerId, held->position);
        // Cleared so that a second `release` gets the error above, and later taps go back to
        // pointer 0.
        held->held = false;
        ctx.host.RunFrames(1);
        return nlohmann::json::object();
    });
}

} // namespace wp
