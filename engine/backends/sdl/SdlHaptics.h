#pragma once
#include <SDL.h>

namespace wp {

// Short vibrations on the desktop: a haptic device (force feedback) or a game controller's rumble
// motors, whichever is plugged in. Without either, Rumble does nothing and returns false.
// Devices are looked up again when one is connected or removed.
class SdlHaptics {
public:
    SdlHaptics();
    ~SdlHaptics();
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    bool Rumble(int milliseconds = 100, float strength = 0.75f);
    bool HasDevice() const { return _haptic || _controller; }
    // Feeds device hot-plug events (SDL_CONTROLLERDEVICEADDED / REMOVED, SDL_JOYDEVICEADDED /
    // REMOVED) so that a device plugged in later is found.
    void HandleEvent(const SDL_Event& event);

private:
    void Open();
    void Close();

    bool _initialised { false };
    SDL_Haptic* _haptic { nullptr };
    SDL_GameController* _controller { nullptr };
};

} // namespace wp
