/*
 * Switches a native ad view between its loading placeholder and its filled parts through a canvas
 * group on the view's own object. Showing sets hasAD and takes the placeholder down; hiding leaves
 * both alone, so CheckActive can bring a filled view back.
 */
#include "app/ads/NativeAds.h"

#include "app/shell/FrameWorkUtility.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace {

wp::CanvasGroup* GroupOf(wp::Object* o)
{
    auto* group = o->GetComponent<wp::CanvasGroup>();
    return group ? group : o->AddComponent<wp::CanvasGroup>();
}

} // namespace

void NativeAds::Awake()
{
    // Until an ad fills it only the placeholder shows.
    if (!hasAD)
        FrameWorkUtility::SetActive(GroupOf(GetObject()), false);
}

void NativeAds::SetShowNative(bool isActive)
{
    FrameWorkUtility::SetActive(GroupOf(GetObject()), isActive);
    if (!isActive)
        return;
    hasAD = true;
    if (wp::Object* placeholder = load.Get())
        placeholder->SetActive(false);
}

void NativeAds::CheckActive()
{
    if (hasAD)
        SetShowNative(true);
}

bool NativeAds::IsWaitingForAd() const
{
    // With no placeholder set, the view never counts as waiting.
    wp::Object* placeholder = load.Get();
    return placeholder && placeholder->ActiveSelf();
}
