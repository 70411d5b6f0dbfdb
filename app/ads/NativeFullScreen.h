#pragma once
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"
#include "framework/MonoSingleton.h"

#include <cstdint>
#include <functional>

class NativeFullScreenItem;

// The full-screen native view shown after an interstitial closes (when native_ad_inter_on_off
// allows it). Screens that hand over behind an interstitial register what must happen once the
// view is closed (ResgiterCloseAction); the registration is for the view that follows at once.
class NativeFullScreen : public MonoSingleton<NativeFullScreen> {
public:
    // Where the view is placed; empty: an overlay canvas of its own (HolderName), made on first use.
    wp::UiRef<wp::Object> _tfHolder;
    // The view's template; empty: the house layout (NativeAdsViews::BuildFullScreenItem).
    wp::Template _nativeFullScreenItem;

    static constexpr const char* HolderName = "NativeFullScreenHolder";

    // Shows a fresh copy of the view, which runs the registered callback when closed. Shows
    // nothing when native_ad_inter_on_off is off, and then drops the registered callback, so it
    // cannot run at a later, unrelated close.
    void ShowAds();
    // ShowAds of the instance, made when the scene has none (what follows an interstitial).
    static void ShowAfterInterstitial() { Get().ShowAds(); }
    // Makes action the only callback for the close of the view shown next. A registration that no
    // view takes up within the same frame (no interstitial came, or no native view followed it)
    // is dropped.
    void ResgiterCloseAction(std::function<void()> action);
    void ClearAction();

    // The shown copy, or null (also once it is closed).
    NativeFullScreenItem* ShownItem() const;

private:
    wp::Object* Holder();

    wp::UiRef<NativeFullScreenItem> _nativeFullScreenItemCache;
    std::function<void()> _actionCallback { [] { } };
    // The frame of the registration; -1: nothing registered.
    int64_t _actionFrame { -1 };
};
