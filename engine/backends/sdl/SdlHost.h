#pragma once
#include "engine/backends/sdl/SdlHaptics.h"
#include "engine/core/AppHost.h"
#include "engine/core/Math.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace wp {

class AudioMixer;
class DrawingServices;
class FrameRenderer;
class Renderer;
class Runtime;

struct SdlHostOptions {
    int width { 540 };
    int height { 960 };
    std::string title { "Wobblepop" };
    bool audio { true };             // open the audio device (once the runtime has an AudioMixer)
    bool pauseOnFocusLoss { true };  // a window in the background pauses the app, like a phone app
    bool hidden { false };           // no visible window (tests)
};

// Drives the runtime in a real window: each frame pumps the window's events (mouse and touch into
// the input router, typed text into the focused text input, minimising and focus into pause and
// resume, closing into a quit request), steps the runtime by the measured real time, and draws and
// presents when the picture changed (a frame that would show what the window already shows is
// neither drawn nor presented), paced to the runtime's target frame rate. Sound goes out through
// the audio device, whose callback pulls the AudioMixer service.
//
// Provides the runtime's TextMeasurer, SpriteSizeProvider and CameraViewCapture services; destroy
// the host before the runtime (the audio device and those services point into the runtime's mixer
// and into the host). The device follows the AudioMixer service from frame to frame: a mixer
// taken out of the services must stay alive until the next frame has run.
class SdlHost : public AppHost {
public:
    // Canvas units one notch of the mouse wheel scrolls a list: about half a row of the call and
    // chat lists, so a few notches move a page as a phone's flick would.
    static constexpr float kWheelNotch = 90;

    explicit SdlHost(Runtime& runtime, SdlHostOptions options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // False when the window or its renderer could not be made (see Error()); frames do nothing.
    bool IsOpen() const { return _window && _renderer; }
    const std::string& Error() const { return _error; }

    void RunFrames(int n) override;
    int Settle(double timeoutSeconds) override;
    // Draws the current state, reads it back and presents it.
    std::string Screenshot(const std::string& file) override;
    int FramesPerSecond() const override;
    // Frames until the runtime is asked to quit (the window closed) or has quit.
    void RunUntilQuit();

    SDL_Window* Window() const { return _window; }
    Renderer& GetRenderer() { return *_renderer; }
    FrameRenderer& Frames();
    // Frames drawn and presented so far (screenshots included): it stays still while nothing
    // on the screen changes.
    int64_t DrawCount() const { return _draws; }
    SdlHaptics& Haptics() { return *_haptics; }
    bool AudioOpen() const { return _audioDevice != 0; }
    // Window point (SDL mouse coordinates) on the reference canvas.
    Vec2 WindowToCanvas(Vec2 windowPoint) const;

private:
    void Frame();
    void PumpEvents();
    void HandleEvent(const SDL_Event& e);
    void SetWindowPaused(bool paused);
    void EnsureAudio();
    void CloseAudio();
    void SyncScreenSize();
    void SyncTextInput();
    int PointerFor(SDL_FingerID finger, bool create);
    static void AudioCallback(void* self, Uint8* stream, int length);

    Runtime& _runtime;
    SdlHostOptions _options;
    std::string _error;
    bool _videoInitialised { false };
    bool _audioInitialised { false };
    SDL_Window* _window { nullptr };
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<DrawingServices> _drawing;
    std::unique_ptr<SdlHaptics> _haptics;
    bool _vsync { false };
    int64_t _draws { 0 };

    SDL_AudioDeviceID _audioDevice { 0 };
    std::atomic<AudioMixer*> _mixer { nullptr };
    bool _audioPaused { false };

    bool _windowPaused { false };
    bool _minimised { false };
    bool _unfocused { false };
    bool _mouseDown { false };
    std::map<SDL_FingerID, int> _fingers;
    int _nextPointer { 1 }; // 0 is the mouse

    std::chrono::steady_clock::time_point _lastFrame {};
    bool _firstFrame { true };
};

} // namespace wp
