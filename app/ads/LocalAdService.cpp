/*
 * Serves ads from a local inventory of creatives and reports progress as log events through Emit
 * and as signals to the app. Each full-screen format, banner and MREC has a slot that holds its
 * state; native ads use a loader object instead. A load waits in After, is judged by LoadOutcome
 * and then fills the slot or loader with a creative. Show turns a ready full-screen slot into the
 * single Showing, which Close ends, while box views go through Create and Refresh. Signals go out
 * through Post, so the service must be owned by a shared_ptr.
 */
#include "app/ads/LocalAdService.h"

#include "app/shell/AdCover.h"

#include "engine/platform/Reachability.h"

#include "app/ads/HouseAdPlayback.h"
#include "app/ads/HouseNativeAd.h"
#include "app/ads/HouseAdViews.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Knobs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace {

const char* kInterstitial = "interstitial";
const char* kRewarded = "rewarded";
const char* kDirectInterstitial = "direct_interstitial";
const char* kAppOpen = "app_open";
const char* kBanner = "banner";
const char* kMrec = "mrec";
const char* kDirectBanner = "direct_banner";
const char* kNative = "native";

constexpr float kDefaultBannerWidthDp = 320;

} // namespace

// State of one full-screen format, holding a single ad at a time. Load sets adUnitId and loading,
// a good outcome sets ready and creative, and Show clears ready again, so one load serves one
// showing. The readiness checks compare adUnitId, so an ad loaded for one unit is not ready for
// another.
struct LocalAdService::FullScreenSlot {
    std::string format;
    wp::FullScreenAdEvents* events { nullptr };
    bool rewarded { false };
    const char* viewName { "" };
    // The direct network is initialised on its own: its loads need no Initialize.
    bool needsInitialize { true };
    std::string adUnitId;
    bool loading { false };
    bool ready { false };
    HouseAdCreative creative;
};

// State of one box view, which outlives the views built for it. wantShown and the position may be
// set while there is no view; Refresh applies them once one exists. When custom is true the place
// is xDp, yDp from the top left, otherwise the preset.
struct LocalAdService::ViewSlot {
    std::string format;
    wp::AdViewEvents* events { nullptr };
    const char* viewName { "" };
    HouseAdViews::BoxLayout layout { HouseAdViews::BoxLayout::Rectangle };
    // The direct network is initialised on its own: its loads need no Initialize.
    bool needsInitialize { true };
    // Raised with a click, where the format tells that the user opened the ad.
    wp::AdSignal<const std::string&, const wp::AdInfo&>* opened { nullptr };
    std::string adUnitId;
    bool created { false };
    bool loaded { false };
    bool wantShown { false };
    // Cleared by Create, so each created view earns revenue once, however often it is hidden and
    // shown.
    bool impressionPaid { false };
    wp::AdViewPosition preset { wp::AdViewPosition::BottomCenter };
    bool custom { false };
    // A move asked for before the view was first created; the first creation keeps it, so a
    // slow ad set-up cannot put the box back over what the screen moved it away from.
    bool movedBeforeCreation { false };
    float xDp { 0 };
    float yDp { 0 };
    wp::Vec2 sizeDp {};
    // A load started as number 3 builds nothing if the counter has moved on to 4 by the time it
    // ends.
    uint64_t generation { 0 };
    std::map<std::string, std::string> extras;
    HouseAdCreative creative;
    std::weak_ptr<wp::Object> view;
    std::vector<wp::Connection> clicks; // of the current view
};

// The loader only watches the service, so it does not keep it alive; once the service is gone,
// LoadAd does nothing and raises no event. shared_from_this needs a shared_ptr owner, which
// CreateNativeAdLoader provides.
class LocalAdService::NativeLoader : public wp::NativeAdLoader, public std::enable_shared_from_this<NativeLoader> {
public:
    NativeLoader(std::weak_ptr<LocalAdService> service, std::string adUnitId)
        : service(std::move(service))
        , adUnitId(std::move(adUnitId))
    {
    }
    void LoadAd() override
    {
        if (auto s = service.lock())
            s->LoadNative(shared_from_this());
    }

    std::weak_ptr<LocalAdService> service;
    std::string adUnitId;
};

// The full-screen ad now on screen; a non-null _showing is the service's only sign that one is up.
// info carries the placement that the later click, reward and hidden events repeat.
struct LocalAdService::Showing {
    FullScreenSlot* slot { nullptr };
    wp::AdInfo info;
    std::weak_ptr<wp::Object> view;
    std::weak_ptr<wp::Component> playback;
    std::vector<wp::Connection> buttons;
};

LocalAdService::LocalAdService(wp::Runtime& runtime, HouseAdInventory inventory)
    : _runtime(runtime)
    , _inventory(std::move(inventory))
{
    // The slots are made once here and not replaced, which is why posted callbacks can capture a
    // slot by reference as long as the service lives.
    _interstitial = std::make_unique<FullScreenSlot>();
    _interstitial->format = kInterstitial;
    _interstitial->events = &interstitialEvents;
    _rewarded = std::make_unique<FullScreenSlot>();
    _rewarded->format = kRewarded;
    _rewarded->events = &rewardedEvents;
    _rewarded->rewarded = true;
    _rewarded->viewName = RewardedViewName;
    _interstitial->viewName = InterstitialViewName;
    _directInterstitial = std::make_unique<FullScreenSlot>();
    _directInterstitial->format = kDirectInterstitial;
    _directInterstitial->events = &directInterstitialEvents;
    _directInterstitial->viewName = DirectInterstitialViewName;
    _directInterstitial->needsInitialize = false;
    _appOpen = std::make_unique<FullScreenSlot>();
    _appOpen->format = kAppOpen;
    _appOpen->events = &appOpenEvents;
    _appOpen->viewName = AppOpenViewName;
    _appOpen->needsInitialize = false;
    _banner = std::make_unique<ViewSlot>();
    _banner->format = kBanner;
    _banner->events = &bannerEvents;
    _banner->sizeDp = { kDefaultBannerWidthDp, BannerHeightDp };
    _banner->viewName = BannerViewName;
    _banner->layout = HouseAdViews::BoxLayout::Strip;
    _mrec = std::make_unique<ViewSlot>();
    _mrec->format = kMrec;
    _mrec->events = &mrecEvents;
    _mrec->sizeDp = { 300, 250 };
    _mrec->viewName = MRecViewName;
    _directBanner = std::make_unique<ViewSlot>();
    _directBanner->format = kDirectBanner;
    _directBanner->events = &directBannerEvents;
    _directBanner->opened = &directBannerEvents.opened;
    _directBanner->viewName = DirectBannerViewName;
    _directBanner->layout = HouseAdViews::BoxLayout::Strip;
    _directBanner->needsInitialize = false;
    // Anchored to the full width of the screen.
    _directBanner->sizeDp = { wp::Canvas::kReferenceWidth / _inventory.screenDensity, BannerHeightDp };
}

// Nothing of the runtime is touched here: the service may go after the runtime's objects.
LocalAdService::~LocalAdService() = default;

// ---------------------------------------------------------------- shared

wp::Knobs* LocalAdService::Knobs() const { return _runtime.GetServices().Find<wp::Knobs>(); }

// A knob such as ads.banner.fill overrides the inventory's flag, which remains the answer when
// there is no Knobs service and the default when there is one.
bool LocalAdService::Fill(const std::string& format) const
{
    bool fill = _inventory.Format(format).fill;
    auto* knobs = Knobs();
    return knobs ? knobs->GetBool("ads." + format + ".fill", fill) : fill;
}

double LocalAdService::LoadSeconds(const std::string& format) const
{
    double seconds = _inventory.Format(format).loadSeconds;
    if (auto* knobs = Knobs())
        seconds = knobs->GetNumber("ads." + format + ".load_seconds", seconds);
    return std::max(0.0, seconds);
}

bool LocalAdService::Online() const
{
    return wp::HasInternet(_runtime.GetServices().Find<wp::Reachability>());
}

void LocalAdService::Emit(const std::string& format, const std::string& action, nlohmann::json extra) const
{
    nlohmann::json fields = { { "format", format }, { "action", action } };
    for (auto& [k, v] : extra.items())
        fields[k] = v;
    _runtime.Events().Emit("ad", std::move(fields));
}

// The queued function holds only a weak reference, so callbacks may capture this as a raw pointer:
// they run only if the service still exists. Without a shared_ptr owner, lock() yields nothing and
// every posted callback is dropped.
void LocalAdService::Post(std::function<void()> fn)
{
    // Events are posted (they reach the app in a later frame); a service gone by then sends none.
    _runtime.Dispatcher().Post([self = weak_from_this(), fn = std::move(fn)] {
        if (self.lock())
            fn();
    });
}

void LocalAdService::After(double seconds, std::function<void()> fn)
{
    // Counted as background work, so that the automation's `settle` waits for ad loads.
    _runtime.Dispatcher().BeginWork();
    // Not tied to the service: the work must end even if the service goes first.
    wp::Runtime* runtime = &_runtime;
    // EndWork comes before the check on the service, so the count begun above is balanced in
    // either case. The runtime is captured by pointer and has to outlive the delayed call. fn goes
    // through Post, so load results reach the app like other events.
    auto finish = [self = weak_from_this(), runtime, fn = std::move(fn)] {
        runtime->Dispatcher().EndWork();
        if (auto service = self.lock())
            service->Post(fn);
    };
    _runtime.Tweens().DelayedCall(static_cast<float>(seconds), finish, wp::Clock::Real);
}

// Decides how a load ends: an error, or nullopt for success. The connection is checked first, so
// an offline device reports -1009 even when the format has no fill. Callers ask after the load
// time has passed, so the state at the end of the load counts.
std::optional<wp::AdError> LocalAdService::LoadOutcome(const std::string& format)
{
    if (!Online())
        return wp::AdError { -1009, "No internet connection" };
    if (!Fill(format))
        return wp::AdError { 204, "No fill" };
    double rate = _inventory.Format(format).loadFailureRate;
    // Rates of 0 and 1 are settled without a random draw, so they are certain and leave the
    // generator's sequence untouched. At 0.25, a draw of 0.1 fails the load and a draw of 0.25
    // lets it pass.
    if (rate >= 1 || (rate > 0 && _runtime.Rng().Value() < rate))
        return wp::AdError { -1, "The house ad could not be loaded" };
    return std::nullopt;
}

// Returns a copy, so a slot's creative does not depend on the inventory's storage. With no
// creative for the format it falls back to the first default one, so that list must not be empty.
HouseAdCreative LocalAdService::PickCreative(const std::string& format)
{
    auto list = _inventory.CreativesFor(format);
    if (list.empty())
        return HouseAdInventory::Defaults().creatives.front();
    if (list.size() == 1)
        return *list.front();
    return *list[static_cast<size_t>(_runtime.Rng().Range(0, static_cast<int>(list.size())))];
}

wp::AdInfo LocalAdService::Info(const std::string& format, const std::string& adUnitId, const std::string& placement) const
{
    const auto& settings = _inventory.Format(format);
    wp::AdInfo info;
    info.adUnitId = adUnitId;
    info.adFormat = settings.serviceFormat;
    info.networkName = _inventory.network;
    info.placement = placement;
    info.revenue = settings.revenueUsd;
    return info;
}

void LocalAdService::Initialize()
{
    // _initializing covers the time between the call and the posted completion, so a second call
    // in that gap neither posts nor emits again.
    if (_initialized || _initializing)
        return;
    _initializing = true;
    Post([this] {
        _initializing = false;
        _initialized = true;
        initialized.Emit();
    });
}

// ---------------------------------------------------------------- full-screen ads

void LocalAdService::LoadInterstitial(const std::string& adUnitId) { Load(*_interstitial, adUnitId); }
void LocalAdService::LoadRewardedAd(const std::string& adUnitId) { Load(*_rewarded, adUnitId); }

bool LocalAdService::IsInterstitialReady(const std::string& adUnitId) const
{
    return _interstitial->ready && _interstitial->adUnitId == adUnitId;
}

bool LocalAdService::IsRewardedAdReady(const std::string& adUnitId) const
{
    return _rewarded->ready && _rewarded->adUnitId == adUnitId;
}

void LocalAdService::ShowInterstitial(const std::string& adUnitId, const std::string& placement)
{
    Show(*_interstitial, adUnitId, placement);
}

void LocalAdService::ShowRewardedAd(const std::string& adUnitId, const std::string& placement)
{
    Show(*_rewarded, adUnitId, placement);
}

void LocalAdService::Load(FullScreenSlot& slot, const std::string& adUnitId)
{
    Emit(slot.format, "load");
    if (slot.needsInitialize && !_initialized) {
        Post([this, &slot, adUnitId] {
            wp::AdError error { -1, "The ad service is not initialized" };
            Emit(slot.format, "load_failed", { { "error", error.message } });
            slot.events->loadFailed.Emit(adUnitId, error);
        });
        return;
    }
    // A load on its way, or an ad of the same unit still waiting to be shown, ends the request
    // here with no further event. Asking for another unit while an ad is ready drops that ad and
    // starts over.
    if (slot.loading || (slot.ready && slot.adUnitId == adUnitId))
        return;
    slot.adUnitId = adUnitId;
    slot.ready = false;
    slot.loading = true;
    After(LoadSeconds(slot.format), [this, &slot, adUnitId] {
        // Cleared before the outcome is reported, so a loadFailed listener can call Load again at
        // once.
        slot.loading = false;
        if (auto error = LoadOutcome(slot.format)) {
            Emit(slot.format, "load_failed", { { "error", error->message } });
            slot.events->loadFailed.Emit(adUnitId, *error);
            return;
        }
        slot.ready = true;
        slot.creative = PickCreative(slot.format);
        Emit(slot.format, "loaded");
        slot.events->loaded.Emit(adUnitId, Info(slot.format, adUnitId, ""));
    });
}

void LocalAdService::FailDisplay(FullScreenSlot& slot, const std::string& adUnitId, const std::string& placement,
    wp::AdError error)
{
    Post([this, &slot, adUnitId, placement, error] {
        Emit(slot.format, "display_failed", { { "placement", placement }, { "error", error.message } });
        slot.events->displayFailed.Emit(adUnitId, error, Info(slot.format, adUnitId, placement));
    });
}

// Takes the slot's ad, builds its view and opens a Showing, or reports a failure through
// FailDisplay. A refusal because another ad is showing or this one is not ready leaves the slot as
// it was, so a ready ad can still be shown later.
void LocalAdService::Show(FullScreenSlot& slot, const std::string& adUnitId, const std::string& placement)
{
    Emit(slot.format, "show", { { "placement", placement } });
    if (_showing) {
        FailDisplay(slot, adUnitId, placement, { -23, "Another full-screen ad is showing" });
        return;
    }
    if (!slot.ready || slot.adUnitId != adUnitId) {
        FailDisplay(slot, adUnitId, placement, { -24, "The ad is not ready" });
        return;
    }
    // The ad is used up from here on: a display failure by chance also costs it, and the format
    // needs another Load before the next Show.
    slot.ready = false;
    double rate = _inventory.Format(slot.format).displayFailureRate;
    if (rate >= 1 || (rate > 0 && _runtime.Rng().Value() < rate)) {
        FailDisplay(slot, adUnitId, placement, { -5602, "The house ad failed to display" });
        return;
    }

    const auto& settings = _inventory.Format(slot.format);
    auto view = HouseAdViews::BuildFullScreen(_runtime, slot.viewName,
        slot.creative, slot.rewarded);
    auto* playback = view.root->AddComponent<HouseAdPlayback>();
    playback->closeAfterSeconds = settings.closeAfterSeconds;
    playback->watchSeconds = slot.rewarded ? settings.watchSeconds : 0;
    if (auto* knobs = Knobs(); knobs && knobs->Has("ads.autoclose_seconds"))
        playback->autoCloseSeconds = knobs->GetNumber("ads.autoclose_seconds", 0);
    playback->closeButton = view.close;
    playback->countdown = view.countdown;

    // The view's events reach the service while this showing lasts.
    _showing = std::make_unique<Showing>();
    _showing->buttons.push_back(playback->onWatched.Connect([this] { OnWatched(); }));
    _showing->buttons.push_back(playback->onAutoClose.Connect([this] { Close(); }));
    _showing->buttons.push_back(view.close->onClick.AddListener([this] { Close(); }));
    _showing->buttons.push_back(view.cta->onClick.AddListener([this] { ClickFullScreenAd(); }));
    _showing->slot = &slot;
    _showing->info = Info(slot.format, adUnitId, placement);
    _showing->view = view.root->Weak();
    _showing->playback = playback->Weak();
    // A copy, because Close may have dropped _showing by the time the posted events run.
    auto info = _showing->info;
    Post([this, &slot, info] {
        Emit(slot.format, "displayed", { { "placement", info.placement } });
        slot.events->displayed.Emit(info.adUnitId, info);
        Emit(slot.format, "revenue", { { "placement", info.placement }, { "revenue", info.revenue } });
        slot.events->revenuePaid.Emit(info.adUnitId, info);
    });
}

// Does nothing for slots that are not rewarded, and the knob ads.rewarded.earn set to false lets
// the ad play through without a reward.
void LocalAdService::OnWatched()
{
    if (!_showing || !_showing->slot->rewarded)
        return;
    auto* knobs = Knobs();
    if (knobs && !knobs->GetBool("ads.rewarded.earn", true))
        return;
    if (auto p = _showing->playback.lock())
        static_cast<HouseAdPlayback*>(p.get())->rewardGranted = true;
    auto info = _showing->info;
    wp::AdReward reward { _inventory.rewardLabel, _inventory.rewardAmount };
    Post([this, info, reward] {
        Emit(kRewarded, "reward", { { "placement", info.placement } });
        rewardedEvents.rewardReceived.Emit(info.adUnitId, reward, info);
    });
}

// Reached from the close button, the playback's automatic close and CloseFullScreenAd, so it has
// to cope with being called when nothing is showing.
void LocalAdService::Close()
{
    if (!_showing)
        return;
    // Moving _showing out first makes IsShowingFullScreenAd false at once, so a new Show is not
    // refused while the hidden event is still queued, and a second Close finds nothing to do.
    auto showing = std::move(_showing);
    if (auto view = showing->view.lock())
        _runtime.Destroy(view.get());
    FullScreenSlot* slot = showing->slot;
    auto info = showing->info;
    Post([this, slot, info] {
        Emit(slot->format, "hidden", { { "placement", info.placement } });
        slot->events->hidden.Emit(info.adUnitId, info);
    });
}

bool LocalAdService::IsShowingFullScreenAd() const { return _showing != nullptr; }

void LocalAdService::CloseFullScreenAd() { Close(); }

void LocalAdService::ClickFullScreenAd()
{
    if (!_showing)
        return;
    FullScreenSlot* slot = _showing->slot;
    auto info = _showing->info;
    Post([this, slot, info] {
        Emit(slot->format, "clicked", { { "placement", info.placement } });
        slot->events->clicked.Emit(info.adUnitId, info);
    });
}

// ---------------------------------------------------------------- the direct network

void LocalAdService::LoadDirectInterstitial(const std::string& adUnitId) { Load(*_directInterstitial, adUnitId); }

bool LocalAdService::CanShowDirectInterstitial(const std::string& adUnitId) const
{
    return _directInterstitial->ready && _directInterstitial->adUnitId == adUnitId;
}

void LocalAdService::ShowDirectInterstitial(const std::string& adUnitId) { Show(*_directInterstitial, adUnitId, ""); }

void LocalAdService::DestroyDirectInterstitial(const std::string& adUnitId)
{
    if (_directInterstitial->adUnitId == adUnitId)
        _directInterstitial->ready = false;
}

void LocalAdService::LoadAppOpenAd(const std::string& adUnitId) { Load(*_appOpen, adUnitId); }

bool LocalAdService::IsAppOpenAdReady(const std::string& adUnitId) const
{
    return _appOpen->ready && _appOpen->adUnitId == adUnitId;
}

void LocalAdService::ShowAppOpenAd(const std::string& adUnitId) { Show(*_appOpen, adUnitId, ""); }

// ---------------------------------------------------------------- native ads

std::shared_ptr<wp::NativeAdLoader> LocalAdService::CreateNativeAdLoader(const std::string& adUnitId)
{
    return std::make_shared<NativeLoader>(weak_from_this(), adUnitId);
}

// Native loads use no slot: several may run at once, even from one loader, and there is no check
// for Initialize.
void LocalAdService::LoadNative(const std::shared_ptr<NativeLoader>& loader)
{
    Emit(kNative, "load", { { "ad_unit", loader->adUnitId } });
    // A loader its owner dropped hears nothing more.
    std::weak_ptr<NativeLoader> weak = loader;
    After(LoadSeconds(kNative), [this, weak] {
        auto l = weak.lock();
        if (!l)
            return;
        if (auto error = LoadOutcome(kNative)) {
            Emit(kNative, "load_failed", { { "ad_unit", l->adUnitId }, { "error", error->message } });
            l->failedToLoad.Emit(*error);
            return;
        }
        auto ad = MakeNativeAd(l);
        Emit(kNative, "loaded", { { "ad_unit", l->adUnitId }, { "headline", ad->GetHeadlineText() } });
        l->loaded.Emit(ad);
    });
}

std::shared_ptr<wp::NativeAd> LocalAdService::MakeNativeAd(const std::shared_ptr<NativeLoader>& loader)
{
    HouseAdCreative c = PickCreative(kNative);
    HouseNativeAd::Parts parts;
    parts.icon = { c.native.icon, 0, 0 };
    parts.adChoicesLogo = { _inventory.adChoicesLogo, 0, 0 };
    parts.headline = c.headline;
    parts.callToAction = c.cta;
    parts.advertiser = c.advertiser;
    parts.response = { _inventory.nativeAdapter, _inventory.network };
    if (!c.native.image.empty()) {
        wp::NativeAdImage image { c.native.image, c.native.imageWidth, c.native.imageHeight };
        if (auto* knobs = Knobs(); knobs && knobs->Has("ads.native.image_height")) {
            int h = static_cast<int>(knobs->GetNumber("ads.native.image_height", image.height));
            // Zero and negative heights are ignored. The width is scaled before the height is
            // overwritten, since it needs the old one: 1200 × 600 with h = 300 becomes 1200 × 300
            // / 600 = 600 wide and 300 high.
            if (h > 0) {
                // The same picture, reported at the stated height with its aspect kept.
                if (image.height > 0)
                    image.width = static_cast<int>(std::lround(static_cast<double>(image.width) * h / image.height));
                image.height = h;
            }
        }
        parts.image = image;
    }
    // The click handler holds the loader weakly and the unit id by value: the log events still go
    // out when the loader is gone, while clicked and closed need it alive.
    std::weak_ptr<NativeLoader> weak = loader;
    std::string adUnitId = loader->adUnitId;
    auto onClick = [this, weak, adUnitId] {
        Post([this, weak, adUnitId] {
            Emit(kNative, "clicked", { { "ad_unit", adUnitId } });
            if (auto l = weak.lock())
                l->clicked.Emit();
            // The advertiser's page: the user comes back a moment later.
            After(NativeLandingSeconds, [this, weak, adUnitId] {
                Emit(kNative, "hidden", { { "ad_unit", adUnitId } });
                if (auto l = weak.lock())
                    l->closed.Emit();
            });
        });
    };
    auto ad = std::make_shared<HouseNativeAd>(std::move(parts), onClick);
    wp::AdValue value { "USD", static_cast<int64_t>(std::llround(_inventory.Format(kNative).revenueUsd * MicrosPerUnit)) };
    // The ad stores the impression handler, so a shared pointer in it would make the ad keep
    // itself alive for good.
    std::weak_ptr<HouseNativeAd> weakAd = ad;
    ad->SetImpressionHandler([this, weakAd, value, adUnitId] {
        Post([this, weakAd, value, adUnitId] {
            Emit(kNative, "displayed", { { "ad_unit", adUnitId } });
            Emit(kNative, "revenue", { { "ad_unit", adUnitId }, { "revenue", value.valueMicros / MicrosPerUnit } });
            if (auto a = weakAd.lock())
                a->paid.Emit(value);
        });
    });
    return ad;
}

// ---------------------------------------------------------------- banner and MREC

wp::Object* LocalAdService::ViewsCanvas()
{
    if (auto canvas = _viewsCanvas.lock(); canvas && !canvas->IsDestroyed())
        return canvas.get();
    auto* canvas = HouseAdViews::BuildCanvas(_runtime, ViewsCanvasName, HouseAdViews::ViewsSortingOrder);
    _viewsCanvas = canvas->Weak();
    return canvas;
}

// Replaces whatever view the slot has and starts a load for a new one. wantShown is left alone, so
// a show asked for before or during the load takes effect when the box is built.
void LocalAdService::Create(ViewSlot& slot, const std::string& adUnitId, wp::AdViewPosition position)
{
    Emit(slot.format, "load", { { "position", wp::AdViewPositionName(position) } });
    slot.adUnitId = adUnitId;
    // False only for a first creation after an early move. If the MREC is moved to 20, 40 and then
    // created for the first time at the bottom centre, it stays at 20, 40; a second creation takes
    // its position argument.
    if (!(slot.movedBeforeCreation && !slot.created)) {
        slot.preset = position;
        slot.custom = false;
    }
    slot.created = true;
    slot.loaded = false;
    slot.impressionPaid = false;
    uint64_t generation = ++slot.generation;
    if (auto old = slot.view.lock())
        _runtime.Destroy(old.get());
    slot.view.reset();
    if (slot.needsInitialize && !_initialized) {
        Post([this, &slot, adUnitId] {
            wp::AdError error { -1, "The ad service is not initialized" };
            Emit(slot.format, "load_failed", { { "error", error.message } });
            slot.events->loadFailed.Emit(adUnitId, error);
        });
        return;
    }
    After(LoadSeconds(slot.format), [this, &slot, adUnitId, generation] {
        // A later create replaced this load.
        if (generation != slot.generation)
            return;
        if (auto error = LoadOutcome(slot.format)) {
            Emit(slot.format, "load_failed", { { "error", error->message } });
            slot.events->loadFailed.Emit(adUnitId, *error);
            return;
        }
        slot.loaded = true;
        slot.creative = PickCreative(slot.format);
        // The slot keeps dp while the builder wants canvas units: a 300 × 250 MREC at density 3
        // becomes 900 × 750.
        float d = _inventory.screenDensity;
        auto box = HouseAdViews::BuildBox(_runtime, ViewsCanvas(), slot.viewName, slot.creative, slot.layout,
            { slot.sizeDp.x * d, slot.sizeDp.y * d });
        auto click = [this, &slot] {
            auto info = Info(slot.format, slot.adUnitId, "");
            Post([this, &slot, info] {
                Emit(slot.format, "clicked");
                slot.events->clicked.Emit(info.adUnitId, info);
                if (slot.opened)
                    slot.opened->Emit(info.adUnitId, info);
            });
        };
        slot.clicks.clear();
        slot.clicks.push_back(box.body->onClick.AddListener(click));
        if (box.cta)
            slot.clicks.push_back(box.cta->onClick.AddListener(click));
        slot.view = box.root->Weak();
        AdCover::Of(_runtime).AddView(box.root);
        Emit(slot.format, "loaded");
        slot.events->loaded.Emit(adUnitId, Info(slot.format, adUnitId, ""));
        // Comes last, so that a show, move or destroy made by a loaded listener is already in the
        // slot. Without this call the new box would be neither placed nor hidden when nobody has
        // asked to show it.
        Refresh(slot);
    });
}

// Works out the rectangle from the slot alone, without looking at the view. The width is capped at
// the canvas width, the height is not.
wp::Rect LocalAdService::ViewRect(const ViewSlot& slot) const
{
    float d = _inventory.screenDensity;
    float screenW = wp::Canvas::kReferenceWidth, screenH = wp::Canvas::kReferenceHeight;
    float w = std::min(slot.sizeDp.x * d, screenW), h = slot.sizeDp.y * d;
    // A custom point is scaled but not kept within the canvas: 20, 40 dp at density 3 is 60, 120.
    if (slot.custom)
        return { slot.xDp * d, slot.yDp * d, w, h };
    int p = static_cast<int>(slot.preset);
    // Index 7 gives column 1 and row 2, the bottom centre; a 900 × 750 box there sits at x = (1080
    // - 900) / 2 = 90 and y = 1920 - 750 = 1170.
    int column = p % 3, row = p / 3; // presets run row by row from the top left
    float x = column == 0 ? 0 : (column == 1 ? (screenW - w) / 2 : screenW - w);
    float y = row == 0 ? 0 : (row == 1 ? (screenH - h) / 2 : screenH - h);
    return { x, y, w, h };
}

// Brings the view in line with the slot after a load, a move, a new width or a show or hide. With
// no live view it does nothing, and the stored state waits for the next one.
void LocalAdService::Refresh(ViewSlot& slot)
{
    auto view = slot.view.lock();
    if (!view || view->IsDestroyed())
        return;
    wp::Rect rect = ViewRect(slot);
    HouseAdViews::Place(*view, rect);
    bool visible = slot.loaded && slot.wantShown;
    view->SetActive(visible);
    if (visible && !slot.impressionPaid) {
        slot.impressionPaid = true;
        auto info = Info(slot.format, slot.adUnitId, "");
        Post([this, &slot, info] {
            Emit(slot.format, "displayed");
            Emit(slot.format, "revenue", { { "revenue", info.revenue } });
            slot.events->revenuePaid.Emit(info.adUnitId, info);
        });
    }
}

void LocalAdService::SetShown(ViewSlot& slot, bool shown)
{
    Emit(slot.format, shown ? "show" : "hidden");
    slot.wantShown = shown;
    Refresh(slot);
}

void LocalAdService::CreateBanner(const std::string& adUnitId, wp::AdViewPosition position) { Create(*_banner, adUnitId, position); }

void LocalAdService::SetBannerExtraParameter(const std::string&, const std::string& key, const std::string& value)
{
    _banner->extras[key] = value;
}

void LocalAdService::SetBannerWidth(const std::string&, float widthDp)
{
    // Zero or a negative width keeps the last one. A width set while there is no view is used when
    // the box is built.
    if (widthDp > 0)
        _banner->sizeDp.x = widthDp;
    Refresh(*_banner);
}

void LocalAdService::ShowBanner(const std::string&) { SetShown(*_banner, true); }
void LocalAdService::HideBanner(const std::string&) { SetShown(*_banner, false); }

void LocalAdService::CreateMRec(const std::string& adUnitId, wp::AdViewPosition position) { Create(*_mrec, adUnitId, position); }
void LocalAdService::ShowMRec(const std::string&) { SetShown(*_mrec, true); }
void LocalAdService::HideMRec(const std::string&) { SetShown(*_mrec, false); }

void LocalAdService::UpdateMRecPosition(const std::string&, wp::AdViewPosition position)
{
    // Only a move ahead of the first creation sets the mark, and |= keeps it through further
    // moves; Create then prefers this position to its own argument.
    _mrec->movedBeforeCreation |= !_mrec->created;
    _mrec->custom = false;
    _mrec->preset = position;
    Emit(kMrec, "position", { { "position", wp::AdViewPositionName(position) } });
    Refresh(*_mrec);
}

void LocalAdService::UpdateMRecPosition(const std::string&, float xDp, float yDp)
{
    _mrec->movedBeforeCreation |= !_mrec->created;
    _mrec->custom = true;
    _mrec->xDp = xDp;
    _mrec->yDp = yDp;
    Emit(kMrec, "position", { { "position", "custom" }, { "x", xDp }, { "y", yDp } });
    Refresh(*_mrec);
}

bool LocalAdService::IsBannerVisible() const
{
    auto v = _banner->view.lock();
    return v && !v->IsDestroyed() && v->ActiveInHierarchy();
}

bool LocalAdService::IsMRecVisible() const
{
    auto v = _mrec->view.lock();
    return v && !v->IsDestroyed() && v->ActiveInHierarchy();
}

std::optional<wp::Rect> LocalAdService::BannerRect() const
{
    // A banner that is loaded but hidden still reports its rectangle, unlike IsBannerVisible,
    // which is then false.
    if (!_banner->view.lock())
        return std::nullopt;
    return ViewRect(*_banner);
}

std::optional<wp::Rect> LocalAdService::MRecRect() const
{
    if (!_mrec->view.lock())
        return std::nullopt;
    return ViewRect(*_mrec);
}

// ---------------------------------------------------------------- the direct network's banner

void LocalAdService::CreateDirectBanner(const std::string& adUnitId)
{
    ViewSlot& slot = *_directBanner;
    // Passing the slot's own unit makes the destroy apply to whatever banner is there, also one of
    // another unit; on the first call created is false and nothing happens.
    DestroyDirectBanner(slot.adUnitId);
    slot.adUnitId = adUnitId;
    slot.created = true;
    // Shown by default: the box appears when LoadDirectBanner succeeds, unless HideDirectBanner
    // comes first.
    slot.wantShown = true;
}

void LocalAdService::LoadDirectBanner(const std::string& adUnitId, const std::map<std::string, std::string>& extras)
{
    _directBanner->extras = extras;
    Create(*_directBanner, adUnitId, wp::AdViewPosition::BottomCenter);
}

void LocalAdService::ShowDirectBanner(const std::string& adUnitId)
{
    // A call for a unit other than the current one is ignored and leaves no log event.
    if (_directBanner->adUnitId == adUnitId)
        SetShown(*_directBanner, true);
}

void LocalAdService::HideDirectBanner(const std::string& adUnitId)
{
    if (_directBanner->adUnitId == adUnitId)
        SetShown(*_directBanner, false);
}

// Acts only on the current unit while it is created, so a repeated destroy logs nothing.
void LocalAdService::DestroyDirectBanner(const std::string& adUnitId)
{
    ViewSlot& slot = *_directBanner;
    if (slot.adUnitId != adUnitId || !slot.created)
        return;
    Emit(slot.format, "destroy");
    // A load still on its way finds a newer generation and is dropped.
    ++slot.generation;
    slot.created = false;
    slot.loaded = false;
    slot.clicks.clear();
    if (auto old = slot.view.lock())
        _runtime.Destroy(old.get());
    slot.view.reset();
}

wp::DirectBannerResponse LocalAdService::DirectBannerResponseInfo(const std::string& adUnitId) const
{
    if (!_directBanner->loaded || _directBanner->adUnitId != adUnitId)
        return {};
    return { _inventory.network + "Adapter", _inventory.network };
}

bool LocalAdService::IsDirectBannerVisible() const
{
    auto v = _directBanner->view.lock();
    return v && !v->IsDestroyed() && v->ActiveInHierarchy();
}

std::optional<wp::Rect> LocalAdService::DirectBannerRect() const
{
    if (!_directBanner->view.lock())
        return std::nullopt;
    return ViewRect(*_directBanner);
}

// Gives the set passed to the last LoadDirectBanner, which DestroyDirectBanner does not clear.
std::map<std::string, std::string> LocalAdService::DirectBannerExtras() const { return _directBanner->extras; }
