#pragma once
#include "app/ads/HouseAdInventory.h"
#include "engine/platform/AdNetworkService.h"
#include "engine/platform/AdService.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace wp {
class Knobs;
class Object;
class Runtime;
} // namespace wp

// The mediation ad service of this build: serves house ads from the inventory, drawn as real
// views (full-screen interstitial and rewarded ads over everything, a banner strip at the
// bottom, an MREC box where the app puts it). Fill, load time, failures and revenue follow the
// inventory and the automation knobs (ads.<format>.fill, ads.<format>.load_seconds,
// ads.rewarded.earn, ads.autoclose_seconds, internet). Every request, show and event is also an
// `ad` event of the runtime's event log.
//
// A banner or MREC that is created again (a retried load) keeps whether the app wants it shown
// and where, so a show asked for before the first successful load takes effect once one arrives.
//
// It is also the direct ad network (AdNetworkService): its own interstitial
// ("direct_interstitial") and the app-open ad ("app_open") are full-screen house ads like the
// mediation ones, with their own knobs; only one full-screen ad is up at a time. Its native ads
// ("native") are the parts of a house creative (icon, headline, advertiser, call to action, the
// AdChoices logo, a main picture) that the app lays out itself; ads.native.image_height states
// another height for the main picture.
class LocalAdService : public wp::AdService, public wp::AdNetworkService, public std::enable_shared_from_this<LocalAdService> {
public:
    LocalAdService(wp::Runtime& runtime, HouseAdInventory inventory);
    ~LocalAdService() override;
    LocalAdService(const LocalAdService&) = delete;
    LocalAdService& operator=(const LocalAdService&) = delete;

    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "") override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "") override;

    void CreateBanner(const std::string& adUnitId, wp::AdViewPosition position) override;
    void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;
    void SetBannerWidth(const std::string& adUnitId, float widthDp) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;

    void CreateMRec(const std::string& adUnitId, wp::AdViewPosition position) override;
    void ShowMRec(const std::string& adUnitId) override;
    void HideMRec(const std::string& adUnitId) override;
    void UpdateMRecPosition(const std::string& adUnitId, wp::AdViewPosition position) override;
    void UpdateMRecPosition(const std::string& adUnitId, float xDp, float yDp) override;

    float ScreenDensity() const override { return _inventory.screenDensity; }

    void LoadDirectInterstitial(const std::string& adUnitId) override;
    bool CanShowDirectInterstitial(const std::string& adUnitId) const override;
    void ShowDirectInterstitial(const std::string& adUnitId) override;
    void DestroyDirectInterstitial(const std::string& adUnitId) override;
    void LoadAppOpenAd(const std::string& adUnitId) override;
    bool IsAppOpenAdReady(const std::string& adUnitId) const override;
    void ShowAppOpenAd(const std::string& adUnitId) override;
    std::shared_ptr<wp::NativeAdLoader> CreateNativeAdLoader(const std::string& adUnitId) override;

    // ---- the direct network's banner ("direct_banner")
    void CreateDirectBanner(const std::string& adUnitId) override;
    void LoadDirectBanner(const std::string& adUnitId, const std::map<std::string, std::string>& extras) override;
    void ShowDirectBanner(const std::string& adUnitId) override;
    void HideDirectBanner(const std::string& adUnitId) override;
    void DestroyDirectBanner(const std::string& adUnitId) override;
    wp::DirectBannerResponse DirectBannerResponseInfo(const std::string& adUnitId) const override;
    bool IsDirectBannerVisible() const;
    std::optional<wp::Rect> DirectBannerRect() const;
    // The extras of the direct banner's last load request.
    std::map<std::string, std::string> DirectBannerExtras() const;

    // ---- what a person does with the ads (the same as the views' buttons)
    bool IsShowingFullScreenAd() const;
    // The close button of the full-screen ad (works also before the button appears).
    void CloseFullScreenAd();
    // The call to action of the full-screen ad.
    void ClickFullScreenAd();
    // Where the banner and the MREC are on the canvas and whether they are visible.
    bool IsBannerVisible() const;
    bool IsMRecVisible() const;
    std::optional<wp::Rect> BannerRect() const;
    std::optional<wp::Rect> MRecRect() const;

    const HouseAdInventory& Inventory() const { return _inventory; }

    // Names of the view objects (for automation paths).
    static constexpr const char* InterstitialViewName = "AdsInterstitial";
    static constexpr const char* RewardedViewName = "AdsRewarded";
    static constexpr const char* DirectInterstitialViewName = "AdsDirectInterstitial";
    static constexpr const char* AppOpenViewName = "AdsAppOpen";
    static constexpr const char* ViewsCanvasName = "AdViews";
    static constexpr const char* BannerViewName = "AdsBanner";
    static constexpr const char* MRecViewName = "AdsMREC";
    static constexpr const char* DirectBannerViewName = "AdsDirectBanner";
    static constexpr float BannerHeightDp = 50;
    // A click on a native ad leaves for the advertiser's page; the user is back (the loader's
    // closed event) this many seconds of real time later.
    static constexpr double NativeLandingSeconds = 1;
    // A native ad's paid event reports its value in millionths of the currency.
    static constexpr double MicrosPerUnit = 1000000;

private:
    struct FullScreenSlot;
    struct ViewSlot;
    struct Showing;
    class NativeLoader;

    // ---- shared
    wp::Knobs* Knobs() const;
    bool Fill(const std::string& format) const;
    double LoadSeconds(const std::string& format) const;
    bool Online() const;
    void Emit(const std::string& format, const std::string& action, nlohmann::json extra = nlohmann::json::object()) const;
    // Runs fn in a later frame on the main thread, unless this service is gone by then.
    void Post(std::function<void()> fn);
    void After(double seconds, std::function<void()> fn);
    // Decides a load's outcome: the error of an unfilled load, nothing when filled.
    std::optional<wp::AdError> LoadOutcome(const std::string& format);
    HouseAdCreative PickCreative(const std::string& format);
    wp::AdInfo Info(const std::string& format, const std::string& adUnitId, const std::string& placement) const;

    // ---- full-screen
    void Load(FullScreenSlot& slot, const std::string& adUnitId);
    void Show(FullScreenSlot& slot, const std::string& adUnitId, const std::string& placement);
    void FailDisplay(FullScreenSlot& slot, const std::string& adUnitId, const std::string& placement, wp::AdError error);
    void OnWatched();
    void Close();

    // ---- native ads
    void LoadNative(const std::shared_ptr<NativeLoader>& loader);
    std::shared_ptr<wp::NativeAd> MakeNativeAd(const std::shared_ptr<NativeLoader>& loader);

    // ---- views
    void Create(ViewSlot& slot, const std::string& adUnitId, wp::AdViewPosition position);
    void SetShown(ViewSlot& slot, bool shown);
    void Refresh(ViewSlot& slot);
    wp::Rect ViewRect(const ViewSlot& slot) const;
    wp::Object* ViewsCanvas();

    wp::Runtime& _runtime;
    HouseAdInventory _inventory;
    bool _initialized { false };
    bool _initializing { false };
    std::unique_ptr<FullScreenSlot> _interstitial;
    std::unique_ptr<FullScreenSlot> _rewarded;
    std::unique_ptr<FullScreenSlot> _directInterstitial;
    std::unique_ptr<FullScreenSlot> _appOpen;
    std::unique_ptr<ViewSlot> _banner;
    std::unique_ptr<ViewSlot> _mrec;
    std::unique_ptr<ViewSlot> _directBanner;
    std::unique_ptr<Showing> _showing;
    std::weak_ptr<wp::Object> _viewsCanvas;
};
