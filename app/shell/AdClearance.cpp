#include "app/shell/AdClearance.h"

#include "app/shell/AdCover.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A scroll position this close to the bottom counts as showing the end.
constexpr float kAtEnd = 1e-3f;
// Canvas units too few to see.
constexpr float kTiny = 0.01f;

} // namespace

void AdClearance::FitPanel(wp::Object* area, wp::Object* panel)
{
    _area = area;
    _panel = panel;
}

float AdClearance::WantedLift() const
{
    // Measured without the lift in place, so the wanted height does not depend on it.
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (const auto& ref : _targets) {
        wp::Object* target = ref.Get();
        if (!target || !target->ActiveInHierarchy())
            continue;
        wp::Rect rect = wp::RectTransformUtility::CanvasRect(*target);
        left = std::min(left, rect.x);
        right = std::max(right, rect.x + rect.w);
        top = std::min(top, rect.y + _lift);
        bottom = std::max(bottom, rect.y + rect.h + _lift);
    }
    if (left >= right)
        return 0;
    float free = AdCover::Of(GetRuntime()).FreeBottom(*GetObject(), left, right, top, bottom + Margin);
    // No higher than the top of the screen.
    float lift = std::min(bottom - (free - Margin), top);
    // What is left over from measuring lifted places is no lift.
    return lift > kTiny ? lift : 0;
}

void AdClearance::Awake() { AdCover::Of(GetRuntime()).AddClearance(*this, [this] { Fit(); }); }

void AdClearance::OnDestroy() { AdCover::Of(GetRuntime()).RemoveClearance(*this); }

void AdClearance::Fit()
{
    FitScrollViews();
    FitPanelNow();
}

void AdClearance::LateUpdate()
{
    Fit();
    float wanted = WantedLift();
    if (wanted == _lift)
        return;
    float step = SlideSpeed * static_cast<float>(GetRuntime().GetTime().unscaledDeltaTime);
    float next = wanted > _lift ? std::min(wanted, _lift + step) : std::max(wanted, _lift - step);
    if (_lift == 0) {
        _rest.clear();
        for (const auto& ref : _targets)
            _rest.push_back(ref.Get() ? std::as_const(*ref.Get()).GetTransform().anchoredPosition : wp::Vec2 {});
    }
    Move(next - _lift);
    _lift = next;
    if (_lift == 0 && _rest.size() == _targets.size())
        for (size_t i = 0; i < _targets.size(); ++i)
            if (wp::Object* target = _targets[i].Get()) {
                wp::Transform t = std::as_const(*target).GetTransform();
                t.anchoredPosition = _rest[i];
                target->SetTransform(t);
            }
}

void AdClearance::Move(float by)
{
    for (const auto& ref : _targets)
        if (wp::Object* target = ref.Get()) {
            wp::Transform t = std::as_const(*target).GetTransform();
            t.anchoredPosition.y += by;
            target->SetTransform(t);
        }
    for (const auto& ref : _shortened)
        if (wp::Object* object = ref.Get())
            Shorten(*object, by);
}

void AdClearance::FitScrollViews()
{
    _cuts.resize(_fitted.size(), 0.f);
    const AdCover& cover = AdCover::Of(GetRuntime());
    for (size_t i = 0; i < _fitted.size(); ++i) {
        wp::Object* view = _fitted[i].Get();
        if (!view || !view->ActiveInHierarchy())
            continue;
        // The authored rectangle, without the cut in place.
        wp::Rect rect = wp::RectTransformUtility::CanvasRect(*view);
        float bottom = rect.y + rect.h + _cuts[i];
        float free = cover.FreeBottom(*view, rect.x, rect.x + rect.w, rect.y, bottom + Margin, false);
        float wanted = std::clamp(bottom - (free - Margin), 0.f, std::max(0.f, rect.h + _cuts[i] - 1));
        if (wanted == _cuts[i])
            continue;
        Shorten(*view, wanted - _cuts[i]);
        _cuts[i] = wanted;
    }
}

void AdClearance::FitPanelNow()
{
    wp::Object* area = _area.Get();
    wp::Object* panel = _panel.Get();
    wp::Object* root = area ? area->Parent() : nullptr;
    if (!panel || !root)
        return;
    // The authored place, from the panel's anchor point, pivot and size: its canvas rectangle
    // also carries the popup's pop-in scale.
    wp::Rect box = wp::RectTransformUtility::CanvasRect(*root);
    const wp::Transform& t = std::as_const(*panel).GetTransform();
    const float panelWidth = t.sizeDelta.x, panelHeight = t.sizeDelta.y;
    if (panelHeight <= 0)
        return;
    const float panelTop = box.h - (t.anchorMin.y * box.h + t.anchoredPosition.y + (1 - t.pivot.y) * panelHeight);
    const float left = box.x + t.anchorMin.x * box.w + t.anchoredPosition.x - t.pivot.x * panelWidth;
    const float top = box.y + panelTop;
    float free = AdCover::Of(GetRuntime()).FreeBottom(*GetObject(), left, left + panelWidth, top, top + panelHeight + Margin);
    float scale = 1, shift = 0; // shift: canvas units up
    if (free < top + panelHeight + Margin) {
        float newTop = free - Margin - panelHeight;
        float highest = box.y + TopMargin;
        if (newTop >= highest) {
            shift = top - newTop;
        } else {
            scale = std::max(0.f, free - Margin - highest) / panelHeight;
            // The area scales about its top edge; then it moves up until the panel's top is at
            // the highest place.
            shift = box.y + scale * panelTop - highest;
        }
    }
    if (scale == _panelScale && shift == _panelShift)
        return;
    _panelScale = scale;
    _panelShift = shift;
    wp::Transform placed = std::as_const(*area).GetTransform();
    placed.localScale = { scale, scale, 1 };
    placed.anchoredPosition.y = shift;
    area->SetTransform(placed);
}

void AdClearance::Shorten(wp::Object& object, float by)
{
    // Read before the change: once the view is shorter the same content position no longer is
    // the end, and the newest line would sit behind the lifted controls.
    auto* scroll = object.GetComponent<wp::ScrollRect>();
    const bool keepEnd = scroll && scroll->Enabled() && scroll->Vertical() && !scroll->IsDragging()
        && scroll->VerticalNormalizedPosition() <= kAtEnd;
    wp::Transform t = std::as_const(object).GetTransform();
    // The bottom edge rises by `by`, the top edge stays where it is.
    t.sizeDelta.y -= by;
    t.anchoredPosition.y += (1 - t.pivot.y) * by;
    object.SetTransform(t);
    if (keepEnd)
        scroll->SetVerticalNormalizedPosition(0);
}
