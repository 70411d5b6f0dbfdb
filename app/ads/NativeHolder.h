#pragma once
#include "engine/core/Tween.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"
#include "framework/MonoSingleton.h"

// Hosts one native banner and one native MREC, each a fresh copy of its template with its own
// loader. The banner is made anew every ads_interval seconds; the MREC at most once per
// ads_interval (a show within that time keeps the current copy). The MREC goes either to the
// bottom (the banner then hides) or to a custom place above the banner.
class NativeHolder : public MonoSingleton<NativeHolder> {
public:
    // Templates; empty: the house layouts (NativeAdsViews::BuildBanner / BuildMrec).
    wp::Template _nativeBanner;
    wp::Template _nativeMREC;
    // The two places the MREC moves to; empty: made under the holder (bottom centre, and
    // centred above the banner).
    wp::UiRef<wp::Object> _MRECBottomTf;
    wp::UiRef<wp::Object> _MRECCustomTf;

    void SetShowNativeBanner(bool isShow);
    void SetShowNativeMREC(bool isShow);
    void ShowNativeMRECBottom();
    void ShowNativeMRECCustom();

    wp::Object* BannerCopy() const { return _nativeBannerCache.Get(); }
    wp::Object* MrecCopy() const { return _nativeMRECCache.Get(); }
    bool IsMRECShowBottom() const { return _isMRECShowBottom; }
    bool CanReloadMREC() const { return _canReloadMREC; }

    static constexpr int SortingOrder = 29900; // under the mediation banner and MREC

protected:
    void Initiate() override;
    void OnDestroy() override;

private:
    static float Interval();
    void MoveMrecTo(wp::Object* place);

    bool _isBannerShow { false };
    bool _isMRECShowBottom { false };
    bool _canReloadMREC { true };
    wp::UiRef<wp::Object> _nativeBannerCache;
    wp::UiRef<wp::Object> _nativeMRECCache;
    wp::ScopedTween _reloadBannerRoutine;
    wp::ScopedTween _reloadNativeRoutine;
    bool _initiated { false };
};
