/*
 * Answers consent queries from state in memory and the stored preference. RequestConsentInfoUpdate
 * has to come first: until then the status is Unknown and no form loads. LoadConsentForm then
 * hands out a form whose Show passes an answer function to the app's presenter, and that function
 * stores the choice. Callbacks to the caller are posted through Later, so they run from the
 * dispatcher.
 */
#include "engine/platform/LocalConsent.h"

#include "engine/core/Log.h"

namespace wp {

namespace {

// Posts through the dispatcher unless the service is gone by the time it runs.
template <typename F>
void Later(const std::shared_ptr<LocalConsent::State>& state, F action)
{
    std::weak_ptr<LocalConsent::State> alive = state;
    state->dispatcher.Post([alive, action = std::move(action)]() mutable {
        if (alive.lock())
            action();
    });
}

class LocalConsentForm : public ConsentForm {
public:
    explicit LocalConsentForm(std::weak_ptr<LocalConsent::State> state) : _state(std::move(state)) { }

    void Show(std::function<void(ConsentResult)> onDismissed) override
    {
        auto state = _state.lock();
        // The dispatcher is reached through the state, so once the service is gone onDismissed is
        // not called.
        if (!state)
            return;
        if (!state->presenter) {
            Later(state, [onDismissed] { onDismissed(Unexpected("no consent form can be shown")); });
            return;
        }
        if (state->showing) {
            Later(state, [onDismissed] { onDismissed(Unexpected("the consent form is already showing")); });
            return;
        }
        state->showing = true;
        std::weak_ptr<LocalConsent::State> weak = state;
        // Shared by all copies of the answer function, so a second answer changes nothing.
        auto answered = std::make_shared<bool>(false);
        state->presenter([weak, answered, onDismissed](bool accepted) {
            auto s = weak.lock();
            if (!s || *answered)
                return;
            *answered = true;
            // Cleared before the dismissal is posted, so onDismissed may show a form again.
            s->showing = false;
            s->prefs.SetInt(LocalConsent::AnswerKey, accepted ? 1 : 0);
            // Stays a success unless Save fails; onDismissed is posted in both cases.
            ConsentResult error;
            if (!s->prefs.Save())
                error = Unexpected("the consent answer could not be stored");
            else
                Log::Info("Consent answer stored: personalised ads {}.", accepted ? "accepted" : "declined");
            Later(s, [onDismissed, error] { onDismissed(error); });
        });
    }

private:
    std::weak_ptr<LocalConsent::State> _state;
};

} // namespace

// State keeps references, so prefs and dispatcher have to outlive the service.
LocalConsent::LocalConsent(Preferences& prefs, MainThreadDispatcher& dispatcher)
    : _state(std::make_shared<State>(State { prefs, dispatcher }))
{
}

LocalConsent::~LocalConsent() = default;

void LocalConsent::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
    std::function<void(ConsentResult)> done)
{
    // Set at once, so the status can be read before done runs.
    _state->updated = true;
    _state->underAge = parameters.tagForUnderAgeOfConsent;
    Later(_state, [done] {
        if (done)
            done({});
    });
}

bool LocalConsent::IsConsentFormAvailable() const
{
    return _state->updated && static_cast<bool>(_state->presenter);
}

ConsentStatus LocalConsent::GetConsentStatus() const
{
    if (!_state->updated)
        return ConsentStatus::Unknown;
    // Tested before the stored answer: a user tagged as under age is NotRequired even when an
    // answer is on the device.
    if (_state->underAge || !_state->needed)
        return ConsentStatus::NotRequired;
    return _state->prefs.HasKey(AnswerKey) ? ConsentStatus::Obtained : ConsentStatus::Required;
}

void LocalConsent::LoadConsentForm(LoadCallback done)
{
    // Availability does not look at the answer, so a user who has already answered can load the
    // form again and change it.
    if (!IsConsentFormAvailable()) {
        Later(_state, [done] {
            if (done)
                done(Unexpected("no consent form is available"));
        });
        return;
    }
    std::shared_ptr<ConsentForm> form = std::make_shared<LocalConsentForm>(_state);
    Later(_state, [done, form] {
        if (done)
            done(form);
    });
}

std::optional<bool> LocalConsent::PersonalisedAdsAccepted() const
{
    if (!_state->prefs.HasKey(AnswerKey))
        return std::nullopt;
    return _state->prefs.GetInt(AnswerKey, 0) == 1;
}

} // namespace wp
