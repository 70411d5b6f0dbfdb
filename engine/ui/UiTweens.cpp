/*
 * Builds tweens from a getter and a setter on a graphic, group, image or object. Each function
 * returns an empty Tween for a null target; otherwise it takes the tween manager of the target's
 * runtime and ties the tween to the target. The lambdas capture raw pointers, so the SetTarget
 * call is essential: it ends the tween with its target. KillTweens looks tweens up by the same
 * identity.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>

namespace wp {

namespace {
    // Weak, so a running tween doesn't keep its target alive. A fade on a Graphic belongs to the
    // Graphic and not to its object, so it is stopped through the component overload of
    // KillTweens.
    std::weak_ptr<const void> TargetOf(Object* o) { return std::weak_ptr<const void>(o->weak_from_this()); }
    std::weak_ptr<const void> TargetOf(Component* c) { return std::weak_ptr<const void>(c->weak_from_this()); }
    TweenManager& Tweens(Object* o) { return o->GetRuntime().Tweens(); }
    TweenManager& Tweens(Component* c) { return c->GetRuntime().Tweens(); }

    // Lets an anchored position go through the Vec3 form of To; the setter drops z again.
    Vec3 ToVec3(Vec2 v) { return { v.x, v.y, 0 }; }

    // Looks above the object and not at the object itself: a root canvas, or anything without a
    // parent, counts as off canvas and moves by its plain localPosition.
    bool OnCanvas(Object* o) { return o->Parent() && RectTransformUtility::CanvasOf(*o->Parent()); }
}

Tween DOFade(Graphic* g, float endAlpha, float duration)
{
    if (!g)
        return {};
    return Tweens(g)
        .To([g] { return g->GetColor().a; }, [g](float a) { g->SetAlpha(a); }, endAlpha, duration)
        .SetTarget(TargetOf(g));
}

// Walk multiplies a group's alpha into the elements below it, so one tween fades a whole subtree,
// except where a group further down ignores its parents.
Tween DOFade(CanvasGroup* group, float endAlpha, float duration)
{
    if (!group)
        return {};
    return Tweens(group)
        .To([group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); }, endAlpha, duration)
        .SetTarget(TargetOf(group));
}

Tween DOColor(Graphic* g, Color end, float duration)
{
    if (!g)
        return {};
    // One 0..1 progress drives all four channels; the start colour is taken when the tween
    // reads its start value (first update after the delay).
    auto start = std::make_shared<Color>();
    // The getter stores the start colour and the setter blends from it, which is why both share
    // one Color on the heap. With red going from 0.2 to 1, t = 0.5 writes 0.6. As the blend starts
    // from the stored colour, any colour set elsewhere during the tween is overwritten on the next
    // update.
    return Tweens(g)
        .To(
            [g, start] {
                *start = g->GetColor();
                return 0.f;
            },
            [g, start, end](float t) {
                const Color& s = *start;
                g->SetColor({ Lerp(s.r, end.r, t), Lerp(s.g, end.g, t), Lerp(s.b, end.b, t), Lerp(s.a, end.a, t) });
            },
            1.f, duration)
        .SetTarget(TargetOf(g));
}

Tween DOFillAmount(Image* image, float endAmount, float duration)
{
    if (!image)
        return {};
    float end = std::clamp(endAmount, 0.f, 1.f);
    return Tweens(image)
        .To([image] { return image->FillAmount(); }, [image](float v) { image->SetFillAmount(v); }, end, duration)
        .SetTarget(TargetOf(image));
}

Tween DOScale(Object* o, Vec3 end, float duration)
{
    if (!o)
        return {};
    return Tweens(o)
        .To([o] { return o->GetTransform().localScale; }, [o](Vec3 v) { o->GetTransform().localScale = v; }, end, duration)
        .SetTarget(TargetOf(o));
}

// Scales z by the same value as x and y.
Tween DOScale(Object* o, float end, float duration) { return DOScale(o, Vec3 { end, end, end }, duration); }

// punch is handed to the manager as a strength, not as an end scale, unlike the end of DOScale.
Tween DOPunchScale(Object* o, Vec3 punch, float duration, int vibrato, float elasticity)
{
    if (!o)
        return {};
    return Tweens(o)
        .Punch([o] { return o->GetTransform().localScale; }, [o](Vec3 v) { o->GetTransform().localScale = v; }, punch, duration,
            vibrato, elasticity)
        .SetTarget(TargetOf(o));
}

// Writes both axes on every update, so it would fight with a DOAnchorPosX or DOAnchorPosY running
// on the same object.
Tween DOAnchorPos(Object* o, Vec2 end, float duration)
{
    if (!o)
        return {};
    return Tweens(o)
        .To([o] { return ToVec3(o->GetTransform().anchoredPosition); },
            [o](Vec3 v) { o->GetTransform().anchoredPosition = { v.x, v.y }; }, ToVec3(end), duration)
        .SetTarget(TargetOf(o));
}

// Touches x alone, so it can run beside a DOAnchorPosY with another duration or easing.
Tween DOAnchorPosX(Object* o, float endX, float duration)
{
    if (!o)
        return {};
    return Tweens(o)
        .To([o] { return o->GetTransform().anchoredPosition.x; }, [o](float x) { o->GetTransform().anchoredPosition.x = x; }, endX,
            duration)
        .SetTarget(TargetOf(o));
}

Tween DOAnchorPosY(Object* o, float endY, float duration)
{
    if (!o)
        return {};
    return Tweens(o)
        .To([o] { return o->GetTransform().anchoredPosition.y; }, [o](float y) { o->GetTransform().anchoredPosition.y = y; }, endY,
            duration)
        .SetTarget(TargetOf(o));
}

Tween DOLocalMove(Object* o, Vec3 end, float duration)
{
    if (!o)
        return {};
    // On a canvas the position comes from RectTransformUtility and has only x and y; z is taken
    // from the transform.
    auto get = [o] {
        if (OnCanvas(o)) {
            Vec2 p = RectTransformUtility::LocalPosition(*o);
            return Vec3 { p.x, p.y, o->GetTransform().localPosition.z };
        }
        return o->GetTransform().localPosition;
    };
    // The canvas test is repeated on each update, so an object moved onto or off a canvas during
    // the tween is written in the way that fits its current parent.
    auto set = [o](Vec3 v) {
        if (OnCanvas(o)) {
            RectTransformUtility::SetLocalPosition(*o, { v.x, v.y });
            o->GetTransform().localPosition.z = v.z;
        } else {
            o->GetTransform().localPosition = v;
        }
    };
    return Tweens(o).To(get, set, end, duration).SetTarget(TargetOf(o));
}

Tween DOLocalMoveX(Object* o, float endX, float duration)
{
    if (!o)
        return {};
    auto get = [o] { return OnCanvas(o) ? RectTransformUtility::LocalPosition(*o).x : o->GetTransform().localPosition.x; };
    auto set = [o](float x) {
        if (OnCanvas(o)) {
            // SetLocalPosition needs both axes, so the current y is read afresh each time; a y
            // taken at the start would undo any vertical movement made meanwhile.
            Vec2 p = RectTransformUtility::LocalPosition(*o);
            RectTransformUtility::SetLocalPosition(*o, { x, p.y });
        } else {
            o->GetTransform().localPosition.x = x;
        }
    };
    return Tweens(o).To(get, set, endX, duration).SetTarget(TargetOf(o));
}

int KillTweens(Object* o, Completion completion)
{
    if (!o)
        return 0;
    // shared_from_this throws when no shared_ptr owns the object, so don't call this from its
    // constructor or destructor.
    return Tweens(o).Kill(std::shared_ptr<const void>(o->shared_from_this()), completion);
}

int KillTweens(Component* c, Completion completion)
{
    if (!c)
        return 0;
    return Tweens(c).Kill(std::shared_ptr<const void>(c->shared_from_this()), completion);
}

} // namespace wp
