#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wp {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent { false };
};

// A failure's message; nothing on success.
using ConsentError = std::optional<std::string>;

// A loaded consent form. Show presents it; onDismissed runs once the user has answered (or it
// could not be shown).
class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    virtual void Show(std::function<void(ConsentError)> onDismissed) = 0;
};

// Whether the user must consent to personalised ads, and the form that asks. Answers are
// delivered on the main thread in a later frame, never inside the call that asked.
class ConsentService {
public:
    using LoadCallback = std::function<void(std::shared_ptr<ConsentForm>, ConsentError)>;

    virtual ~ConsentService() = default;
    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
        std::function<void(ConsentError)> done) = 0;
    virtual bool IsConsentFormAvailable() const = 0;
    virtual ConsentStatus GetConsentStatus() const = 0;
    virtual void LoadConsentForm(LoadCallback done) = 0;
};

} // namespace wp
