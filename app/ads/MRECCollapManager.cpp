#include "app/ads/MRECCollapManager.h"

#include "app/ads/AdsManager.h"
#include "app/ads/HouseAdViews.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/shell/AdCover.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AdService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

// Over the banner and the MREC, under the full-screen ads.
constexpr int kOverlaySortingOrder = HouseAdViews::ViewsSortingOrder + 500;
constexpr float kCloseSide = 96;
constexpr float kCloseGap = 8;
// Controls keep this much further from the close button than from an ad's edge: a finger aimed
// at a control next to it must not close the ad, nor the other way round.
constexpr float kCloseKeepClear = 44;

float Sanitised(int remote, float fallback)
{
    float seconds = remote > 0 ? static_cast<float>(remote) : fallback;
    return std::max(MRECCollapManager::MinimumSeconds, seconds);
}

} // namespace

MRECCollapManager& MRECCollapManager::Get()
{
    if (MRECCollapManager* found = Find())
        return *found;
    auto& runtime = wp::Runtime::Current();
    if (auto* found = runtime.FindObjectOfType<MRECCollapManager>())
        return *found;
    auto* holder = runtime.CreateObject("MRECCollapManager");
    return *holder->AddComponent<MRECCollapManager>();
}

void MRECCollapManager::Awake()
{
    // The first instance is the one that stays; later ones are not made the instance.
    if (Find())
        return;
    GetRuntime().GetServices().Provide<MRECCollapManager>(this, weak_from_this());
    GetRuntime().DontDestroyOnLoad(GetObject());
    BuildOverlay();
}

void MRECCollapManager::Start()
{
    if (_btnClose)
        Own(_btnClose->onClick.AddListener([this] { HideCollap(); }));
}

void MRECCollapManager::OnDestroy()
{
    GetRuntime().GetServices().Withdraw<MRECCollapManager>(this);
    if (_mrecView)
        GetRuntime().Destroy(_mrecView.Get());
}

namespace {

// Where the MREC opens: the bottom centre, in canvas units.
wp::Rect OpenMrecRect(wp::Runtime& rt)
{
    float density = 3;
    if (auto* service = rt.GetServices().Find<wp::AdService>())
        density = service->ScreenDensity();
    float w = AdsManager::MRECX_DP * density, h = AdsManager::MRECY_DP * density;
    return { (wp::Canvas::kReferenceWidth - w) / 2, wp::Canvas::kReferenceHeight - h, w, h };
}

} // namespace

float MRECCollapManager::CoveredTop() { return OpenMrecRect(wp::Runtime::Current()).y - kCloseSide - kCloseGap; }

void MRECCollapManager::BuildOverlay()
{
    auto& rt = GetRuntime();
    _mrecView = HouseAdViews::BuildCanvas(rt, OverlayName, kOverlaySortingOrder);
    // The close button sits on the MREC's top-right corner, just above it (the MREC opens at the
    // bottom centre), so it covers no part of the ad.
    wp::Rect mrec = OpenMrecRect(rt);
    float w = mrec.w, left = mrec.x, top = mrec.y;
    wp::Object* close = rt.CreateObject("Close", _mrecView.Get());
    HouseAdViews::Place(*close, { left + w - kCloseSide, top - kCloseSide - kCloseGap, kCloseSide, kCloseSide });
    auto* panel = close->AddComponent<wp::Image>();
    panel->SetColor({ 0.1f, 0.1f, 0.14f, 0.85f });
    wp::Object* mark = rt.CreateObject("Label", close);
    mark->GetTransform().StretchToParent();
    auto* label = mark->AddComponent<wp::Text>();
    label->SetText("X");
    label->SetFontSize(56);
    label->SetColor({ 1, 1, 1, 1 });
    label->SetAlignment(wp::TextAnchor::MiddleCenter);
    label->SetFontStyle(wp::FontStyle::Bold);
    label->SetRaycastTarget(false);
    _btnClose = close->AddComponent<wp::Button>();
    AdCover::Of(rt).AddView(close, kCloseKeepClear);
    SetOverlay(false);
}

void MRECCollapManager::SetOverlay(bool shown)
{
    if (_mrecView)
        _mrecView->SetActive(shown);
}

float MRECCollapManager::LifeTime()
{
    RemoteConfigControl* remote = RemoteConfigControl::Find();
    return Sanitised(remote ? remote->mrec_collap_life_time : 0, DefaultLifeTime);
}

float MRECCollapManager::ReloadTime()
{
    RemoteConfigControl* remote = RemoteConfigControl::Find();
    return Sanitised(remote ? remote->mrec_collap_reload_time : 0, DefaultReloadTime);
}

void MRECCollapManager::ShowCollap()
{
    AdsManager* ads = AdsManager::Find();
    if (!ads || ads->settings.Debug)
        return;
    bool allowed = !RemoteConfigControl::Find() || RemoteConfigControl::Get().show_mrec;
    if (allowed && ads->IsMrecLoaded()) {
        _open = true;
        SetOverlay(true);
        ads->ShowMRECsBottom();
    } else {
        // Nothing to open: the banner stays and no empty close button is shown. The timers still
        // run, so the MREC opens once one has loaded.
        wp::Log::Info("ShowCollap: no MREC to open");
    }
    _showCollapRoutine = After(LifeTime(), [this] { HideCollap(); }, wp::Clock::Game);
    // Stopped before it starts again, so that one chain of openings runs, never several.
    _reloadCollapRoutine.Kill();
    _reloadCollapRoutine = After(ReloadTime(), [this] { ShowCollap(); }, wp::Clock::Game);
}

void MRECCollapManager::HideCollap()
{
    SetOverlay(false);
    _open = false;
    if (AdsManager* ads = AdsManager::Find())
        ads->HideMRECsAndShowBanner();
}

void MRECCollapManager::StopReloadCollap()
{
    AdsManager* ads = AdsManager::Find();
    // An MREC this manager opened would otherwise stay over the next screen for good, with no
    // close button and no timer left to collapse it.
    if (ads && _open)
        ads->HideMRECs();
    if (ads)
        ads->ShowBanner();
    SetOverlay(false);
    _open = false;
    _reloadCollapRoutine.Kill();
    _showCollapRoutine.Kill();
}

void MRECCollapManager::HideAndStopCollap()
{
    SetOverlay(false);
    _open = false;
    if (AdsManager* ads = AdsManager::Find()) {
        ads->HideMRECs();
        ads->ShowBanner();
    }
    _reloadCollapRoutine.Kill();
    _showCollapRoutine.Kill();
}
