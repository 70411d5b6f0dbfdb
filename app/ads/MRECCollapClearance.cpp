#include "app/ads/MRECCollapClearance.h"

#include "app/ads/MRECCollapManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace {

// A scroll position this close to the bottom counts as showing the end.
constexpr float kAtEnd = 1e-3f;

} // namespace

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
    for (const auto& ref : _shortened)
        if (wp::Object* object = ref.Get())
            Shorten(*object, by);
}

void MRECCollapClearance::Shorten(wp::Object& object, float by)
{
    // Read before the change: once the view is shorter the same content position no longer is
    // the end, and the newest line would sit behind the lifted controls.
    auto* scroll = object.GetComponent<wp::ScrollRect>();
    const bool keepEnd = scroll && scroll->Enabled() && scroll->Vertical() && !scroll->IsDragging()
        && scroll->VerticalNormalizedPosition() <= kAtEnd;
    wp::Transform& t = object.GetTransform();
    // The bottom edge rises by `by`, the top edge stays where it is.
    t.sizeDelta.y -= by;
    t.anchoredPosition.y += (1 - t.pivot.y) * by;
    if (keepEnd)
        scroll->SetVerticalNormalizedPosition(0);
}
