/*
 * Runs the consent flow as a chain of callbacks: Start requests the consent info, an update that
 * finds a form available loads it, and the loaded form is shown if the status is Required. A form
 * shown without error leads to another load, so the chain goes round until the status is no longer
 * Required or a step fails.
 */
#include "app/ads/GDPRManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

wp::ConsentService* GDPRManager::Service() const
{
    return GetRuntime().GetServices().Find<wp::ConsentService>();
}

// The return type is deduced, so this definition has to stand before the methods that use it.
template <typename F>
auto GDPRManager::Guarded(F handler)
{
    std::weak_ptr<wp::Component> weak = Weak();
    return [weak, handler](auto&&... args) {
        // The lock keeps the component in memory while the handler runs. IsDestroyed is asked as
        // well, because a destroyed component can still be held by another shared pointer.
        auto self = weak.lock();
        if (self && !self->IsDestroyed())
            handler(static_cast<GDPRManager*>(self.get()), std::forward<decltype(args)>(args)...);
    };
}

void GDPRManager::Start()
{
    auto* service = Service();
    if (!service) {
        wp::Log::Error("Consent: no consent service.");
        return;
    }
    service->RequestConsentInfoUpdate({ .tagForUnderAgeOfConsent = false },
        Guarded([](GDPRManager* self, wp::ConsentResult result) { self->OnConsentInfoUpdated(result); }));
}

void GDPRManager::OnConsentInfoUpdated(const wp::ConsentResult& result)
{
    if (!result) {
        wp::Log::Error("Consent information could not be updated: {}", result.error());
        return;
    }
    if (auto* service = Service(); service && service->IsConsentFormAvailable())
        LoadConsentForm();
}

void GDPRManager::LoadConsentForm()
{
    auto* service = Service();
    if (!service)
        return;
    service->LoadConsentForm(Guarded([](GDPRManager* self, wp::Expected<std::shared_ptr<wp::ConsentForm>> form) {
        self->OnLoadConsentForm(std::move(form));
    }));
}

void GDPRManager::OnLoadConsentForm(wp::Expected<std::shared_ptr<wp::ConsentForm>> form)
{
    if (!form) {
        wp::Log::Error("Consent form could not be loaded: {}", form.error());
        return;
    }
    _consentForm = std::move(*form);
    auto* service = Service();
    // The status is read again after each load; this test is what ends the loop between loading
    // and showing.
    if (_consentForm && service && service->GetConsentStatus() == wp::ConsentStatus::Required)
        _consentForm->Show(Guarded([](GDPRManager* self, wp::ConsentResult r) { self->OnShowForm(r); }));
}

void GDPRManager::OnShowForm(const wp::ConsentResult& result)
{
    if (!result) {
        wp::Log::Error("Consent form could not be shown: {}", result.error());
        return;
    }
    // A fresh form is kept ready; it is shown again only while consent is still required.
    LoadConsentForm();
}
