/*
 * Keeps at most one rumble device open and plays vibrations on it. Open prefers a haptic device
 * and turns to game controllers only when none can rumble; hot-plug events close the current
 * choice and search again. The methods share the two handles, at most one of which is set.
 */
#include "engine/backends/sdl/SdlHaptics.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace wp {

SdlHaptics::SdlHaptics()
{
    _initialised = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0;
    if (!_initialised) {
        Log::Debug("No haptics: {}", SDL_GetError());
        return;
    }
    Open();
}

SdlHaptics::~SdlHaptics()
{
    Close();
    if (_initialised)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::Open()
{
    // Stops at the first device that passes every test; one that opens but cannot rumble is closed
    // again at once.
    for (int i = 0; i < SDL_NumHaptics() && !_haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            _haptic = h;
        else if (h)
            SDL_HapticClose(h);
    }
    if (_haptic)
        return;
    for (int i = 0; i < SDL_NumJoysticks() && !_controller; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasRumble(c))
            _controller = c;
        else if (c)
            SDL_GameControllerClose(c);
    }
}

void SdlHaptics::Close()
{
    if (_haptic)
        SDL_HapticClose(_haptic);
    if (_controller)
        SDL_GameControllerClose(_controller);
    // Cleared because Open searches only while the handles are null.
    _haptic = nullptr;
    _controller = nullptr;
}

void SdlHaptics::HandleEvent(const SDL_Event& event)
{
    if (!_initialised)
        return;
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        // The held device may be the one removed, so the handle is dropped and the search starts
        // afresh.
        Close();
        Open();
        break;
    default:
        break;
    }
}

bool SdlHaptics::Rumble(int milliseconds, float strength)
{
    if (!_initialised || milliseconds <= 0)
        return false;
    strength = std::clamp(strength, 0.f, 1.f);
    if (_haptic)
        return SDL_HapticRumblePlay(_haptic, strength, static_cast<Uint32>(milliseconds)) == 0;
    if (_controller) {
        // Maps 0..1 to the motors' 16-bit range: 0.75 gives 49151. The clamp above keeps the
        // product from overflowing.
        auto level = static_cast<Uint16>(strength * 0xFFFF);
        return SDL_GameControllerRumble(_controller, level, level, static_cast<Uint32>(milliseconds)) == 0;
    }
    return false;
}

} // namespace wp
