/*
 * Shows a full-screen native view at most one at a time and connects it with the callback that a
 * screen has registered for its closing. ResgiterCloseAction stores the callback with the current
 * frame number; ShowAds replaces the earlier copy by a new clone and gives it the callback if both
 * fall in the same frame. The clone then runs it by itself on closing and calls back to clear the
 * registration.
 */
#include "app/ads/NativeFullScreen.h"

#include "app/ads/HouseAdViews.h"
#include "app/ads/NativeAdsViews.h"
#include "app/ads/NativeFullScreenItem.h"
#include "app/ads/RemoteConfigControl.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace {

// Over the banner, the MREC and the collapsible MREC's close button; under full-screen ads and
// toasts, so an app-open ad on return still comes first.
constexpr int kSortingOrder = HouseAdViews::ViewsSortingOrder + 800;

} // namespace

wp::Object* NativeFullScreen::Holder()
{
    if (wp::Object* holder = _tfHolder.Get(); holder && !holder->IsDestroyed())
        return holder;
    wp::Object* holder = HouseAdViews::BuildCanvas(GetRuntime(), HolderName, kSortingOrder);
    _tfHolder = holder;
    return holder;
}

void NativeFullScreen::ShowAds()
{
    RemoteConfigControl* remote = RemoteConfigControl::Find();
    if (remote && !remote->native_ad_inter_on_off) {
        wp::Log::Info("Full-screen native ads are off");
        ClearAction();
        return;
    }
    // The earlier copy is destroyed without Close, so callbacks it still holds do not run.
    if (NativeFullScreenItem* shown = _nativeFullScreenItemCache.Get())
        GetRuntime().Destroy(shown->GetObject());
    _nativeFullScreenItemCache = nullptr;
    if (!_nativeFullScreenItem)
        _nativeFullScreenItem = wp::Template(NativeFullScreenItem::ObjectName, [](wp::Object* parent) { return NativeAdsViews::BuildFullScreenItem(parent); });
    wp::Object* copy = _nativeFullScreenItem.Clone(GetRuntime(), Holder());
    auto* item = copy ? copy->GetComponent<NativeFullScreenItem>() : nullptr;
    // A template set from outside may carry the component below its root.
    if (!item && copy)
        item = copy->GetComponentInChildren<NativeFullScreenItem>(true);
    if (!item) {
        wp::Log::Error("The full-screen native view has no template to show");
        if (copy)
            GetRuntime().Destroy(copy);
        ClearAction();
        return;
    }
    _nativeFullScreenItemCache = item;
    // A registration made in frame 120 counts for a view shown in frame 120, not in 121.
    bool fresh = _actionFrame == GetRuntime().GetTime().frameCount;
    if (!fresh && _actionFrame >= 0)
        wp::Log::Info("A close action registered in an earlier frame is dropped");
    // The item gets its own copy, so a later registration does not change what this view runs.
    item->CloseAction.push_back(fresh ? _actionCallback : [] { });
    item->onClosed = [] {
        // Looks the instance up again instead of capturing it, as it may be gone when the view
        // closes.
        if (NativeFullScreen* full = Find())
            full->ClearAction();
    };
}

void NativeFullScreen::ResgiterCloseAction(std::function<void()> action)
{
    _actionCallback = action ? std::move(action) : [] { };
    _actionFrame = GetRuntime().GetTime().frameCount;
}

void NativeFullScreen::ClearAction()
{
    _actionCallback = [] { };
    // No frame has the number -1, so ShowAds cannot take this for a fresh registration.
    _actionFrame = -1;
}

NativeFullScreenItem* NativeFullScreen::ShownItem() const
{
    NativeFullScreenItem* item = _nativeFullScreenItemCache.Get();
    return item && !item->IsClosed() && !item->GetObject()->IsDestroyed() ? item : nullptr;
}
