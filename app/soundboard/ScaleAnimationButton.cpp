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
    if (auto* button = _button.Get(); button && !_listener)
        _listener = button->onClick.AddListener([self = Weak()] {
            if (auto alive = self.lock())
                static_cast<ScaleAnimationButton*>(alive.get())->PlayAnimation();
        });
}

void ScaleAnimationButton::OnDisable()
{
    if (auto* button = _button.Get(); button && _listener)
        button->onClick.RemoveListener(_listener);
    _listener = 0;
}

void ScaleAnimationButton::PlayAnimation()
{
    wp::Object* rect = _rect.Get();
    if (!rect)
        return;
    wp::KillTweens(rect);
    rect->GetTransform().localScale = _restScale;
    wp::DOPunchScale(rect, { kPunch, kPunch, kPunch }, kDuration, 10, 1);
}

} // namespace MusicPlayerSpace
