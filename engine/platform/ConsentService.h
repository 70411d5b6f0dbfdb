#pragma once
#include "engine/core/Expected.h"

#include <functional>
#include <memory>
#include <string>

namespace wp {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent { false };
};

// Success, or the failure's message.
using ConsentResult = Expected<void>;

// A loaded consent form. Show presents it; onDismissed runs once the user has answered (or it
// could not be shown).
class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    virtual void Show(std::function<void(ConsentResult)> onDismissed) = 0;
};

// Whether the user must consent to personalised ads, and the form that asks. Answers are
// delivered on the main thread in a later frame, never inside the call that asked.
class ConsentService {
public:
    // The form (never null), or why there is none.
    using LoadCallback = std::function<void(Expected<std::shared_ptr<ConsentForm>>)>;

    virtual ~ConsentService() = default;
    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
        std::function<void(ConsentResult)> done) = 0;
    virtual bool IsConsentFormAvailable() const = 0;
    virtual ConsentStatus GetConsentStatus() const = 0;
    virtual void LoadConsentForm(LoadCallback done) = 0;
};

} // namespace wp
