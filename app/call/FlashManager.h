#pragma once
#include "engine/core/Tween.h"
#include "framework/MonoSingleton.h"

namespace wp {
class Torch;
}

// Short flashlight pulses (the ringing call, incoming chat lines). A pulse needs the camera
// permission and a torch; without either it does nothing. Pulses share one switch-off time, the
// latest asked for, so overlapping pulses never cut each other short; the torch also goes off
// when the app is paused, quits or this service goes away, so it is never left lit.
class FlashManager : public MonoSingleton<FlashManager> {
public:
    // On now, off after time seconds of real time.
    void Flash(float time);

    bool IsLit() const { return _lit; }

protected:
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    wp::Torch* GetTorch();
    void SwitchOff();

    // The one switch-off, at _offAt (real time); a later pulse moves it later, never earlier.
    wp::ScopedTween _offTimer;
    bool _lit { false };
    double _offAt { 0 };
};
