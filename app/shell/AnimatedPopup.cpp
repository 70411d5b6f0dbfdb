/*
 * Pops the panel in by scale, and falls back to the plain show of PopupBase when no panel is set.
 */
#include "app/shell/AnimatedPopup.h"

#include "app/shell/FrameWorkUtility.h"
#include "engine/core/Object.h"
#include "engine/ui/UiTweens.h"

void AnimatedPopup::OnShow()
{
    wp::Object* panel = _panel.Get();
    if (!panel) {
        PopupBase::OnShow();
        return;
    }
    // A tween left over from an earlier show would otherwise keep writing the scale against the
    // new one.
    wp::KillTweens(panel);
    panel->GetTransform().localScale = { 0, 0, 0 };
    FrameWorkUtility::SetActive(_canvasGroup, true);
    // Set here because this path does not go through PopupBase::OnShow.
    _isShowing = true;
    wp::DOScale(panel, 1.f, _moveDuration).SetEase(wp::Ease::OutBack);
}
