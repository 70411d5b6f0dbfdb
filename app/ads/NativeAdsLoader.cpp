/*
 * Loads one native ad at a time and puts it into the linked NativeAds view. Start posts a request,
 * Load creates a loader and connects its events, and OnLoaded only stores the ad and raises
 * nativeLoaded; the next Update then calls Fill. A failed load, or an ad that cannot be shown,
 * goes back to RequestNativeAd after a delay that grows with the failure count in temp, unless the
 * subclass does not retry. Once shown, the ad's paid event reaches OnPaid, which reports the
 * revenue. Subclasses choose the unit, the retry and hiding rules and the main picture.
 */
#include "app/ads/NativeAdsLoader.h"

#include "app/ads/AppOpenAdManager.h"
#include "app/ads/NativeAds.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/data/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AdNetworkService.h"
#include "engine/platform/AnalyticsService.h"
#include "engine/platform/AttributionService.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {

// A value in a "{0}" format: the shortest text that reads back as the same double.
std::string ValueText(double value)
{
    // Small values come out in exponent form: 0.000005 gives "5e-06", which becomes "5E-06".
    std::string text = fmt::format("{}", value);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

} // namespace

float NativeAdsLoader::RetryDelay(float failures)
{
    // Doubles with each failure: 1 gives 2 s, 3 gives 8 s. The cap on the exponent keeps the wait
    // bounded however long loads go on failing.
    return std::pow(2.f, std::min(static_cast<float>(MaxBackOffExponent), failures));
}

void NativeAdsLoader::OnEnable()
{
    // Whoever activates the slot again after it gave up would show an empty frame, so it hides
    // itself once more.
    if (_gaveUp && HidesWhenGivenUp()) {
        GetObject()->SetActive(false);
        return;
    }
    if (FollowsRemoteSwitch())
        ApplyRemoteSwitch();
}

void NativeAdsLoader::GiveUp()
{
    // Set before the object is hidden and kept afterwards, because OnEnable relies on it at the
    // next activation.
    _gaveUp = true;
    if (HidesWhenGivenUp() && GetObject()->ActiveSelf())
        GetObject()->SetActive(false);
}

void NativeAdsLoader::Start()
{
    // Read once here; retries and the revenue reports reuse the stored id.
    idNative = AdUnitId();
    RequestNativeAd();
    if (FollowsRemoteSwitch())
        ApplyRemoteSwitch();
}

bool NativeAdsLoader::ApplyRemoteSwitch()
{
    // Without a remote config the switch counts as on. This only ever hides the object: turning
    // the switch on again does not activate it. The result tells Load whether to go on.
    RemoteConfigControl* remote = RemoteConfigControl::Find();
    bool on = !remote || remote->native_ad_on_off;
    if (!on && GetObject()->ActiveSelf())
        GetObject()->SetActive(false);
    return on;
}

void NativeAdsLoader::RequestNativeAd()
{
    GetRuntime().Dispatcher().Post(WhileAlive([this] { Load(); }));
}

void NativeAdsLoader::Load()
{
    // Checked again here because the switch may have changed since the request was posted or the
    // retry was scheduled. Returning schedules no further attempt.
    if (FollowsRemoteSwitch() && !ApplyRemoteSwitch())
        return;
    auto* network = GetRuntime().GetServices().Find<wp::AdNetworkService>();
    _loader = network ? network->CreateNativeAdLoader(idNative) : nullptr;
    if (!_loader) {
        wp::Log::Error("No native ads for {}: the ad network serves none", idNative);
        GiveUp();
        return;
    }
    // Each attempt has a new loader, so the list is emptied to hold only the current loader's
    // connections.
    _loaderEvents.clear();
    _loaderEvents.push_back(_loader->loaded.Connect(WhileAlive([this](const std::shared_ptr<wp::NativeAd>& ad) { OnLoaded(ad); })));
    _loaderEvents.push_back(_loader->failedToLoad.Connect(WhileAlive([this](const wp::AdError& error) {
        std::string message = error.message;
        GetRuntime().Dispatcher().Post(WhileAlive([this, message] { OnFailed(message); }));
    })));
    // Set at once: the user is leaving for the ad's page, and the return must not bring an
    // app-open ad.
    _loaderEvents.push_back(_loader->clicked.Connect([] { AppOpenAdManager::ResumeFromAds = true; }));
    _loaderEvents.push_back(_loader->closed.Connect(WhileAlive([this] {
        GetRuntime().Dispatcher().Post(WhileAlive([] { AppOpenAdManager::ResumeFromAds = false; }));
    })));
    // Called last, so that no event of this load can come before its handlers are connected.
    _loader->LoadAd();
}

void NativeAdsLoader::OnLoaded(const std::shared_ptr<wp::NativeAd>& ad)
{
    // Filled by the next frame's Update, on the main thread.
    adNative = ad;
    nativeLoaded = true;
    // A success ends the run of failures: the next one waits 2 s again.
    temp = 0;
}

void NativeAdsLoader::OnFailed(const std::string& message)
{
    // Counted before the delay is worked out, so the first failure waits 2 s and the second 4 s.
    temp += 1;
    if (!RetriesFailedLoads()) {
        // Log readers look for this file's error-level progress lines, marks and all.
        wp::Log::Error("=====Ad Native fail event received with message: {}", message);
        GiveUp();
        return;
    }
    wp::Log::Info("Native ad {} failed to load ({}): retry in {} s", idNative, message, RetryDelay(temp));
    _retry = After(RetryDelay(temp), [this] { RequestNativeAd(); }, wp::Clock::Game);
}

void NativeAdsLoader::RetryLater()
{
    // For an ad that loaded but could not be shown. OnLoaded has set the count to 0, so with no
    // failure in between this waits 2 s, the same figure Update logs with temp + 1.
    temp += 1;
    _retry = After(RetryDelay(temp), [this] { RequestNativeAd(); }, wp::Clock::Game);
}

void NativeAdsLoader::Update()
{
    if (!nativeLoaded)
        return;
    // Cleared before anything can return or throw, so each loaded ad is handled once.
    nativeLoaded = false;
    NativeAds* view = itemNativeAds.Get();
    if (!view) {
        wp::Log::Error("Native ad {}: the loader has no view to fill", idNative);
        return;
    }
    // A view shows one ad in its life: a later ad is not displayed.
    if (!view->IsWaitingForAd())
        return;
    try {
        Fill();
    } catch (const std::exception& e) {
        // Left like this the placeholder would stay for good: ask again after the back-off.
        wp::Log::Error("Native ad {} could not be shown: {}; retry in {} s", idNative, e.what(), RetryDelay(temp + 1));
        // The half-shown ad goes with its registrations, so it earns no impression.
        _paid = {};
        adNative.reset();
        RetryLater();
    }
}

void NativeAdsLoader::Fill()
{
    // Update has already checked that the view exists; a call from elsewhere must do the same.
    NativeAds& view = *itemNativeAds.Get();
    std::shared_ptr<wp::NativeAd> ad = adNative;
    if (!ad)
        throw std::runtime_error("the loaded ad is gone");
    if (auto* icon = view.bigIcon.Get())
        icon->SetSprite(ad->GetIconTexture().picture);
    if (auto* choices = view.smallIconChoice.Get())
        choices->SetSprite(ad->GetAdChoicesLogoTexture().picture);
    if (auto* text = view.headline.Get())
        text->SetText(ad->GetHeadlineText());
    if (auto* text = view.adverties.Get())
        text->SetText(ad->GetAdvertiserText());
    if (auto* text = view.cta.Get())
        text->SetText(ad->GetCallToActionText());

    // A part the layout lacks is passed as null. A registration that returns false is only logged,
    // and the rest of the ad is still filled.
    auto objectOf = [](auto& ref) -> wp::Object* { return ref.Get() ? ref.Get()->GetObject() : nullptr; };
    if (!ad->RegisterIconImageGameObject(objectOf(view.bigIcon)))
        wp::Log::Warning("Native ad {}: the icon is not registered", idNative);
    if (!ad->RegisterAdChoicesLogoGameObject(objectOf(view.smallIconChoice)))
        wp::Log::Warning("Native ad {}: the AdChoices logo is not registered", idNative);
    if (!ad->RegisterHeadlineTextGameObject(objectOf(view.headline)))
        wp::Log::Warning("Native ad {}: the headline is not registered", idNative);
    if (!ad->RegisterCallToActionGameObject(objectOf(view.cta)))
        wp::Log::Warning("Native ad {}: the call to action is not registered", idNative);
    if (!ad->RegisterAdvertiserTextGameObject(objectOf(view.adverties)))
        wp::Log::Warning("Native ad {}: the advertiser is not registered", idNative);

    _paid = ad->paid.Connect(WhileAlive([this, response = ad->GetResponseInfo()](const wp::AdValue& value) { OnPaid(value, response); }));
    // May throw when the layout lacks the picture it needs. It runs before SetShowNative so that
    // the placeholder is still up then, and the view still counts as waiting when the retry brings
    // another ad.
    FillMainImage(*ad);
    view.SetShowNative(true);
    // Keeps the displayed ad referenced even when a later load replaces adNative.
    _shownAd = ad;
}

void NativeAdsLoader::ShowMainImage(wp::NativeAd& ad, wp::Object* verticalMask, wp::Object* horizontalMask,
    wp::Image* verticalImage)
{
    // Only the first picture is used. An ad without one leaves both frames as they are and is
    // still shown.
    auto images = ad.GetImageTextures();
    if (images.empty())
        return;
    const wp::NativeAdImage& image = images.front();
    wp::Log::Error("===== HEIGHT {}", image.height);
    NativeAds& view = *itemNativeAds.Get();
    bool vertical = image.height == VerticalImageHeight;
    if (verticalMask)
        verticalMask->SetActive(vertical);
    if (horizontalMask)
        horizontalMask->SetActive(!vertical);
    // Only a height of exactly VerticalImageHeight picks the vertical layout; any other height
    // uses the view's own bigImage.
    wp::Image* target = vertical ? verticalImage : view.bigImage.Get();
    if (!target)
        throw std::runtime_error(vertical ? "the view has no vertical picture" : "the view has no horizontal picture");
    target->SetSprite(image.picture);
    ad.RegisterImageGameObjects({ target->GetObject() });
}

void NativeAdsLoader::OnPaid(const wp::AdValue& value, const wp::AdResponseInfo& response)
{
    try {
        // The value arrives in millionths: 2500 becomes 0.0025. Analytics gets it as a number, the
        // attribution parameters as text.
        double amount = static_cast<double>(value.valueMicros) / 1000000.0;
        std::vector<wp::AnalyticsParameter> parameters {
            { "ad_platform", response.mediationAdapterClassName },
            { "ad_source", response.adSourceName },
            { "ad_unit_name", idNative },
            { "ad_format", std::string(AdFormat()) },
            { "value", amount },
            { "currency", std::string("USD") },
        };
        // Each service is looked up on its own, so a missing one skips only its own report.
        if (auto* analytics = GetRuntime().GetServices().Find<wp::AnalyticsService>())
            analytics->LogEvent("ad_impression", parameters);
        wp::Log::Error("=====Native Ad Impression {}", ValueText(amount));
        wp::AdRevenueReport report;
        report.network = response.adSourceName;
        report.mediationNetwork = AppSettings::Current().DirectAttributionCode;
        report.revenue = amount;
        report.currency = "USD";
        report.parameters = {
            { "ad_platform", response.mediationAdapterClassName },
            { "ad_source", response.adSourceName },
            { "ad_unit_name", idNative },
            { "ad_format", AdFormat() },
            { "placement", "" },
            { "value", ValueText(amount) },
            { "currency", "USD" },
        };
        if (auto* attribution = GetRuntime().GetServices().Find<wp::AttributionService>())
            attribution->LogAdRevenue(report);
    } catch (const std::exception& e) {
        // Stops here so that a reporting error does not spread to whoever raised the paid event.
        wp::Log::Error("Native ad revenue report failed: {}", e.what());
    }
}
