#pragma once
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <optional>
#include <string>

namespace wp {
class Button;
class Text;
} // namespace wp

// The clock of a full-screen house ad, in real time (ads do not slow down with the game): shows
// the close button after closeAfterSeconds, tells when the ad has been watched to its end
// (rewarded ads) and closes it by itself after autoCloseSeconds when that is set.
class HouseAdPlayback : public wp::Component {
public:
    double closeAfterSeconds { 3 };
    double watchSeconds { 0 };                      // 0: nothing to watch to the end
    std::optional<double> autoCloseSeconds {};
    wp::UiRef<wp::Button> closeButton;
    wp::UiRef<wp::Text> countdown;
    wp::Signal<> onWatched;
    wp::Signal<> onAutoClose;
    // Set by whoever grants the reward when onWatched runs; the countdown then says so.
    bool rewardGranted { false };

    double Elapsed() const { return _elapsed; }
    bool Watched() const { return _watched; }

protected:
    void Start() override;
    void Update() override;

private:
    void Refresh();
    double _elapsed { 0 };
    bool _watched { false };
    bool _closed { false };
};
