#pragma once
#include "engine/core/Routine.h"
#include "engine/ui/UiEvent.h"
#include "framework/MonoSingleton.h"

// Keeps a connection flag up to date once per second of real time and tells listeners when it
// changes. The flag starts false, so the first check on a connected device raises true.
class InternetChecker : public MonoSingleton<InternetChecker> {
public:
    bool InternetStatus() const { return _internetStatus; }
    // Stores the value; raises OnStatusChanged only when it differs from the previous one.
    void SetInternetStatus(bool status);

    wp::UiEvent<bool> OnStatusChanged {};

protected:
    void Start() override;

private:
    wp::Routine Check();
    bool _internetStatus { false };
};
