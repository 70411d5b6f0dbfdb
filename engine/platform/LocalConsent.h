#pragma once
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Preferences.h"
#include "engine/platform/ConsentService.h"

#include <functional>
#include <memory>
#include <optional>

namespace wp {

// Consent kept on the device. Consent is required until the user has answered the form once;
// the answer is stored in the preference int AnswerKey (1: personalised ads accepted,
// 0: declined) and from then on the status is Obtained. A user tagged as under the age of
// consent is not asked (NotRequired).
//
// The form itself is a view of the app: the app gives a presenter that shows it and reports the
// user's answer. Without a presenter no form is available.
class LocalConsent : public ConsentService {
public:
    static constexpr const char* AnswerKey = "ConsentAnswer";
    // Shows the form; calls answer(accepted) once when the user has chosen.
    using Presenter = std::function<void(std::function<void(bool accepted)> answer)>;

    LocalConsent(Preferences& prefs, MainThreadDispatcher& dispatcher);
    ~LocalConsent() override;

    void SetFormPresenter(Presenter presenter) { _state->presenter = std::move(presenter); }
    // Whether the rules where the app runs ask for consent at all; when not, the status is
    // NotRequired and the form is never shown.
    void SetConsentNeeded(bool needed) { _state->needed = needed; }

    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
        std::function<void(ConsentResult)> done) override;
    bool IsConsentFormAvailable() const override;
    ConsentStatus GetConsentStatus() const override;
    void LoadConsentForm(LoadCallback done) override;

    // The stored answer: whether personalised ads were accepted; nothing before an answer.
    std::optional<bool> PersonalisedAdsAccepted() const;

    struct State {
        Preferences& prefs;
        MainThreadDispatcher& dispatcher;
        bool needed { true };
        Presenter presenter {};
        bool updated { false };
        bool underAge { false };
        bool showing { false };
    };

private:
    std::shared_ptr<State> _state;
};

} // namespace wp
