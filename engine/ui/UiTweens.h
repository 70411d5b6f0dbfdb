#pragma once
#include "engine/core/Math.h"
#include "engine/core/Tween.h"

namespace wp {

class CanvasGroup;
class Component;
class Graphic;
class Image;
class Object;

// Tween shortcuts in the style of the popular tweening library. Each tween's target is the
// component or object it animates, so it dies silently with it and KillTweens(target) stops it.
// Defaults as in the runtime: OutQuad, start value read on the first update after the delay.

Tween DOFade(Graphic* graphic, float endAlpha, float duration);
Tween DOFade(CanvasGroup* group, float endAlpha, float duration);
Tween DOColor(Graphic* graphic, Color endColor, float duration);
// The end value is clamped to 0..1.
Tween DOFillAmount(Image* image, float endAmount, float duration);

Tween DOScale(Object* object, Vec3 endScale, float duration);
Tween DOScale(Object* object, float endScale, float duration);
Tween DOPunchScale(Object* object, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
// Anchored position (rect transforms, y up). The axis tweens write only their axis and re-read
// the other on every update.
Tween DOAnchorPos(Object* object, Vec2 end, float duration);
Tween DOAnchorPosX(Object* object, float endX, float duration);
Tween DOAnchorPosY(Object* object, float endY, float duration);
// Local position; for an element on a canvas this moves its pivot in the parent's rectangle
// (rewriting its anchored position), for a 3D object it is Transform::localPosition.
Tween DOLocalMove(Object* object, Vec3 end, float duration);
Tween DOLocalMoveX(Object* object, float endX, float duration);

// Kills the tweens of this target; complete = true jumps them to their end first.
int KillTweens(Object* object, Completion completion = Completion::Skip);
int KillTweens(Component* component, Completion completion = Completion::Skip);

} // namespace wp
