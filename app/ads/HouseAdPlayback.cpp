/*
 * Adds up unscaled frame time and derives everything from that one sum: the close button, the
 * countdown text and the two signals. Each signal fires at most once, guarded by its own flag, and
 * after the automatic close the clock stands still.
 */
#include "app/ads/HouseAdPlayback.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <fmt/format.h>

void HouseAdPlayback::Start() { Refresh(); }

void HouseAdPlayback::Update()
{
    if (_closed)
        return;
    _elapsed += GetRuntime().GetTime().unscaledDeltaTime;
    Refresh();
    // Checked before the automatic close, so when both fall in one frame the reward can still be
    // granted while the ad is up.
    if (watchSeconds > 0 && !_watched && _elapsed >= watchSeconds) {
        _watched = true;
        onWatched.Emit();
    }
    if (autoCloseSeconds && _elapsed >= *autoCloseSeconds) {
        // Set before Emit, so later frames cannot ask for the close again.
        _closed = true;
        onAutoClose.Emit();
    }
}

void HouseAdPlayback::Refresh()
{
    if (closeButton && !closeButton->GetObject()->ActiveSelf() && _elapsed >= closeAfterSeconds)
        closeButton->GetObject()->SetActive(true);
    if (!countdown)
        return;
    if (watchSeconds > 0) {
        double left = watchSeconds - _elapsed;
        // Rounded up, so with 5 s to watch and 2.1 s gone it reads 3, and 0 is not shown.
        countdown->SetText(left > 0 ? fmt::format("Reward in {} s", static_cast<int>(std::ceil(left)))
                                : (rewardGranted ? "Reward earned" : ""));
    } else {
        double left = closeAfterSeconds - _elapsed;
        countdown->SetText(left > 0 ? fmt::format("Close in {} s", static_cast<int>(std::ceil(left))) : "");
    }
}
