/*
 * Switches opacity and touch handling together, so a hidden view cannot catch touches; a null
 * group is ignored.
 */
#include "app/shell/FrameWorkUtility.h"

#include "engine/ui/CanvasGroup.h"

void FrameWorkUtility::SetActive(wp::CanvasGroup* group, bool active)
{
    if (!group)
        return;
    group->SetAlpha(active ? 1.f : 0.f);
    group->SetBlocksRaycasts(active);
    group->SetInteractable(active);
}
