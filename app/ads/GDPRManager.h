#pragma once
#include "engine/core/Component.h"
#include "engine/platform/ConsentService.h"

#include <memory>

// Asks the consent service, on its first frame, whether the user must consent to personalised
// ads, and shows the consent form while consent is required. Runs on its own: nothing waits for
// it. Every error is logged (error level) and ends the flow for this run.
class GDPRManager : public wp::Component {
public:
    // The loaded consent form, or none.
    const std::shared_ptr<wp::ConsentForm>& ConsentForm() const { return _consentForm; }

    void OnConsentInfoUpdated(const wp::ConsentResult& result);
    void LoadConsentForm();
    void OnLoadConsentForm(wp::Expected<std::shared_ptr<wp::ConsentForm>> form);
    void OnShowForm(const wp::ConsentResult& result);

protected:
    void Start() override;

private:
    wp::ConsentService* Service() const;
    // Wraps a handler so that it does nothing once this component is gone.
    template <typename F>
    auto Guarded(F handler);

    std::shared_ptr<wp::ConsentForm> _consentForm;
};
