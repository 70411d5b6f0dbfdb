/*
 * Keeps one native banner and one native MREC, cloned from templates on demand, and switches
 * between two arrangements: the MREC at the bottom in place of the banner, or the MREC above a
 * visible banner. Initiate must run first, as it supplies the templates and the two places that
 * the show methods use. The banner renews itself by a timer, whereas the MREC's timer only permits
 * a new copy at the next call. _isMRECShowBottom tells the banner's timer whether the bottom is
 * taken.
 */
#include "app/ads/NativeHolder.h"

#include "app/ads/NativeAdsViews.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"

namespace {

constexpr float kDefaultInterval = 25;

} // namespace

void NativeHolder::Initiate()
{
    if (_initiated)
        return;
    _initiated = true;
    // Outside any canvas the holder draws on an overlay of its own.
    if (!wp::RectTransformUtility::RootCanvasOf(*GetObject())) {
        auto* canvas = GetObject()->AddComponent<wp::Canvas>();
        canvas->SetRenderMode(wp::CanvasRenderMode::Overlay);
        canvas->SetSortingOrder(SortingOrder);
    }
    if (!_nativeBanner)
        _nativeBanner = wp::Template("NativeBanner", [](wp::Object* parent) { return NativeAdsViews::BuildBanner(parent, "NativeBanner"); });
    if (!_nativeMREC)
        _nativeMREC = wp::Template("NativeMREC", [](wp::Object* parent) { return NativeAdsViews::BuildMrec(parent, "NativeMREC"); });
    constexpr float w = NativeAdsViews::MrecWidth, h = NativeAdsViews::MrecHeight;
    constexpr float left = (wp::Canvas::kReferenceWidth - w) / 2;
    if (!_MRECBottomTf) {
        wp::Object* bottom = UiBuild::Child(GetObject(), "_MRECBottomTf");
        // On the 1080 × 1920 canvas this place starts at x 90 and covers y 1170 to 1920, including
        // the banner's strip.
        UiBuild::PlaceTopLeft(bottom, left, wp::Canvas::kReferenceHeight - h, w, h);
        _MRECBottomTf = bottom;
    }
    if (!_MRECCustomTf) {
        wp::Object* custom = UiBuild::Child(GetObject(), "_MRECCustomTf");
        // Starts at y 1920 - 170 - 750 - 20 = 980 and ends at 1730, 20 above the banner.
        UiBuild::PlaceTopLeft(custom, left, wp::Canvas::kReferenceHeight - NativeAdsViews::BannerHeight - h - 20, w, h);
        _MRECCustomTf = custom;
    }
}

void NativeHolder::OnDestroy()
{
    // Both timers call back into this object, so they are stopped before it goes.
    _reloadBannerRoutine.Kill();
    _reloadNativeRoutine.Kill();
    MonoSingleton<NativeHolder>::OnDestroy();
}

float NativeHolder::Interval()
{
    RemoteConfigControl* remote = RemoteConfigControl::Find();
    float seconds = remote ? static_cast<float>(remote->ads_interval) : kDefaultInterval;
    // A remote 0 would make a fresh banner every frame.
    return seconds > 0 ? seconds : kDefaultInterval;
}

void NativeHolder::SetShowNativeBanner(bool isShow)
{
    _isBannerShow = isShow;
    // Only a new copy starts the timer; further calls just switch the existing banner on or off.
    if (!_nativeBannerCache) {
        wp::Object* copy = _nativeBanner.Clone(GetRuntime(), GetObject());
        if (!copy) {
            wp::Log::Error("NativeHolder: no native banner template");
            return;
        }
        UiBuild::PlaceTopLeft(copy, 0, wp::Canvas::kReferenceHeight - NativeAdsViews::BannerHeight, NativeAdsViews::BannerWidth,
            NativeAdsViews::BannerHeight);
        _nativeBannerCache = copy;
        _reloadBannerRoutine = After(Interval(), [this] {
            // Log readers look for this error-level progress line, marks and all.
            wp::Log::Error("=== call reload");
            if (wp::Object* old = _nativeBannerCache.Get())
                GetRuntime().Destroy(old);
            // Without this the call below would find a cached banner and make no new one; making
            // one also starts the next interval.
            _nativeBannerCache = nullptr;
            SetShowNativeBanner(!_isMRECShowBottom);
        }, wp::Clock::Game);
    }
    _nativeBannerCache->SetActive(isShow);
}

void NativeHolder::SetShowNativeMREC(bool isShow)
{
    // Cleared on every call, so ShowNativeMRECBottom has to set it afterwards.
    _isMRECShowBottom = false;
    if (_canReloadMREC) {
        if (wp::Object* old = _nativeMRECCache.Get())
            GetRuntime().Destroy(old);
        _nativeMRECCache = _nativeMREC.Clone(GetRuntime(), GetObject());
        if (!_nativeMRECCache) {
            wp::Log::Error("NativeHolder: no native MREC template");
            // The permission stays set, so the next call tries to clone again.
            return;
        }
        MoveMrecTo(_MRECCustomTf.Get());
        _canReloadMREC = false;
        _reloadNativeRoutine = After(Interval(), [this] { _canReloadMREC = true; }, wp::Clock::Game);
    }
    if (wp::Object* copy = _nativeMRECCache.Get())
        copy->SetActive(isShow);
}

void NativeHolder::ShowNativeMRECBottom()
{
    if (_nativeBannerCache)
        _nativeBannerCache->SetActive(false);
    SetShowNativeMREC(true);
    MoveMrecTo(_MRECBottomTf.Get());
    _isMRECShowBottom = true;
}

void NativeHolder::ShowNativeMRECCustom()
{
    SetShowNativeBanner(true);
    SetShowNativeMREC(true);
    // Needed for a reused copy, which may still stand at the bottom; only a new copy is placed by
    // SetShowNativeMREC.
    MoveMrecTo(_MRECCustomTf.Get());
}

void NativeHolder::MoveMrecTo(wp::Object* place)
{
    wp::Object* copy = _nativeMRECCache.Get();
    if (!copy || !place)
        return;
    // The copy takes the size of the place as well as its position.
    wp::Rect r = wp::RectTransformUtility::CanvasRect(*place);
    UiBuild::PlaceTopLeft(copy, r.x, r.y, r.w, r.h);
}
