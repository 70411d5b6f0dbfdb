/*
 * Plays a short punch on a rect for each press: Awake fills in missing references and notes the
 * resting scale, and PlayAnimation starts from that scale.
 */
#include "app/soundboard/ScaleAnimationButton.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTweens.h"

namespace MusicPlayerSpace {

void ScaleAnimationButton::Awake()
{
    if (!_button)
        _button = GetObject()->GetComponent<wp::Button>();
    if (!_rect)
        _rect = GetObject();
    _restScale = _rect->GetTransform().localScale;
}

void ScaleAnimationButton::OnEnable()
{
    if (auto* button = _button.Get(); button && !_listener.Connected())
        _listener = button->onClick.AddListener([this] { PlayAnimation(); });
}

void ScaleAnimationButton::OnDisable()
{
    _listener.Disconnect();
}

void ScaleAnimationButton::PlayAnimation()
{
    wp::Object* rect = _rect.Get();
    if (!rect)
        return;
    // Killing the running tween comes before the reset, or that tween could write its own scale
    // over the restored one.
    wp::KillTweens(rect);
    rect->GetTransform().localScale = _restScale;
    wp::DOPunchScale(rect, { kPunch, kPunch, kPunch }, kDuration, 10, 1);
}

} // namespace MusicPlayerSpace
