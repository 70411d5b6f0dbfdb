/*
 * Shows which intro page is current: ShowIntro swaps and pops the badge, then recolours the dots,
 * and keeps no page index of its own.
 */
#include "app/home/IntroStep.h"

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"

void IntroStep::ShowIntro(int currentIntro)
{
    // An index outside _spriteSteps, such as -1, leaves the badge untouched, while the dots below
    // are still recoloured.
    if (_imgStep && currentIntro >= 0 && currentIntro < static_cast<int>(_spriteSteps.size())) {
        _imgStep->SetSprite(_spriteSteps[currentIntro]);
        _imgStep->SetNativeSize();
        wp::Object* badge = _imgStep->GetObject();
        // A quick Next press must not leave two pops fighting over the scale.
        wp::KillTweens(badge);
        badge->GetTransform().localScale = { 0, 0, 0 };
        wp::DOScale(badge, 1.f, kPopDuration).SetEase(wp::Ease::OutBack);
    }
    const wp::Color current = wp::Color::FromBytes(kCurrentDotRgb[0], kCurrentDotRgb[1], kCurrentDotRgb[2]);
    for (size_t i = 0; i < _imgSteps.size(); ++i)
        if (_imgSteps[i])
            _imgSteps[i]->SetColor(static_cast<int>(i) == currentIntro ? current : wp::Color {});
}
