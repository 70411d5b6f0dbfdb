#include "app/ads/MRECCollapClearance.h"

#include "app/ads/MRECCollapManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>

float MRECCollapClearance::WantedLift() const
{
    MRECCollapManager* collap = MRECCollapManager::instance;
    if (!collap || !collap->IsOpen())
        return 0;
    // Measured without the lift in place, so the wanted height does not depend on it.
    float bottom = 0;
    for (const auto& ref : _targets) {
        wp::Object* target = ref.Get();
        if (!target)
            continue;
        wp::Rect rect = wp::RectTransformUtility::CanvasRect(*target);
        bottom = std::max(bottom, rect.y + rect.h + _lift);
    }
    return std::max(0.f, bottom - (MRECCollapManager::CoveredTop() - Margin));
}

void MRECCollapClearance::LateUpdate()
{
    float wanted = WantedLift();
    if (wanted == _lift)
        return;
    float step = SlideSpeed * static_cast<float>(GetRuntime().GetTime().unscaledDeltaTime);
    float next = wanted > _lift ? std::min(wanted, _lift + step) : std::max(wanted, _lift - step);
    Move(next - _lift);
    _lift = next;
}

void MRECCollapClearance::Move(float by)
{
    for (const auto& ref : _targets)
        if (wp::Object* target = ref.Get())
            target->GetTransform().anchoredPosition.y += by;
}
