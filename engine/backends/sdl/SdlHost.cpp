/*
 * Runs the runtime inside an SDL window, one Frame at a time. A frame first turns SDL events into
 * input, pause and quit calls, then brings sound and screen size up to date, steps the runtime,
 * and draws if the picture changed. RunFrames, RunUntilQuit and Settle are loops around Frame with
 * different stop conditions, and they check IsOpen first because the window, renderer and drawing
 * services may be missing after a failed start. Sound runs apart from this on SDL's audio thread,
 * which shares only the atomic mixer pointer with the frame code.
 */
#include "engine/backends/sdl/SdlHost.h"

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/VideoTiming.h"
#include "engine/render/CanvasViewport.h"
#include "engine/render/DrawingServices.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace wp {

namespace {
    using SteadyClock = std::chrono::steady_clock;

    // A stall (a debugger, a dragged window) must not become one giant step; this matches the
    // runtime's largest game-time step, so game and real time stay together.
    constexpr double kMaxRealDelta = 1.0 / 3.0;
    // 512 frames at 48 kHz: under 11 ms of latency.
    constexpr int kAudioBufferFrames = 512;
}

// Each early return leaves _error set and IsOpen false, with whatever was already made left for
// the destructor to release. The services that draw are built last because they need a working
// renderer.
SdlHost::SdlHost(Runtime& runtime, SdlHostOptions options)
    : _runtime(runtime), _options(std::move(options)), _haptics(std::make_unique<SdlHaptics>())
{
    // Frames run on real time here: video pictures follow the sound the device plays.
    _runtime.GetServices().Provide<VideoTimingSetting>(std::make_shared<VideoTimingSetting>(VideoTimingSetting { VideoTiming::RealTime }));
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");        // touches come as touches only
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // By default SDL asks X11 window managers to switch compositing off for its windows; "0"
    // leaves the desktop's effects alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        _error = std::string("no video: ") + SDL_GetError();
        Log::Error("Window unavailable: {}", _error);
        return;
    }
    _videoInitialised = true;
    _options.width = std::max(1, _options.width);
    _options.height = std::max(1, _options.height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (_options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width,
        _options.height, flags);
    if (!_window) {
        _error = std::string("no window: ") + SDL_GetError();
        Log::Error("Window unavailable: {}", _error);
        return;
    }
    SDL_SetWindowMinimumSize(_window, 90, 160);
    // Remembered so that Frame can tell when the runtime's setting changes and pass on only the
    // change.
    _vsync = _runtime.VSync();
    _renderer = Renderer::ForWindow(_window, _vsync);
    if (!_renderer) {
        _error = std::string("no renderer: ") + SDL_GetError();
        return;
    }
    _drawing = std::make_unique<DrawingServices>(_runtime, *_renderer, true);
    // SDL starts with text input on; it is turned on only while a text input has the focus.
    SDL_StopTextInput();

    if (_options.audio) {
        // Missing sound is not fatal: the window stays open and EnsureAudio skips opening a
        // device.
        _audioInitialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!_audioInitialised)
            Log::Warning("No sound: {}", SDL_GetError());
    }
    // Gives the UI, if it already exists, the real output size before the first frame.
    SyncScreenSize();
}

// The order matters. The audio callback uses this host and its mixer, so it is stopped first; the
// drawing services refer to the renderer, and the renderer draws into the window, so each goes
// before what it depends on.
SdlHost::~SdlHost()
{
    CloseAudio();
    if (_audioInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _drawing.reset();
    _renderer.reset();
    if (_window)
        SDL_DestroyWindow(_window);
    if (_videoInitialised)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _haptics.reset();
    // The last one out lets SDL release what it holds process-wide (its D-Bus connection).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

// Zero or a negative target means 60, so callers can divide by the result.
int SdlHost::FramesPerSecond() const
{
    int fps = _runtime.TargetFrameRate();
    return fps > 0 ? fps : 60;
}

// May run fewer than n frames. A mere quit request does not stop it, unlike RunUntilQuit; only a
// completed quit or an unusable window does.
void SdlHost::RunFrames(int n)
{
    for (int i = 0; i < n && IsOpen() && !_runtime.HasQuit(); ++i)
        Frame();
}

void SdlHost::RunUntilQuit()
{
    while (IsOpen() && !_runtime.QuitRequested() && !_runtime.HasQuit())
        Frame();
}

// Runs frames until the dispatcher has no pending work, and returns what is still pending, so 0
// means settled. The deadline is checked between frames, so the last one can overrun it; a zero or
// negative timeout runs no frame at all.
int SdlHost::Settle(double timeoutSeconds)
{
    auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    while (IsOpen() && _runtime.Dispatcher().PendingWork() > 0 && !_runtime.HasQuit() && SteadyClock::now() < deadline)
        Frame();
    return _runtime.Dispatcher().PendingWork();
}

std::string SdlHost::Screenshot(const std::string& file)
{
    if (!IsOpen())
        return "no window";
    // Frame may not have run since the last resize, so the size is brought up to date here as
    // well.
    SyncScreenSize();
    // Draws even when nothing changed, since the back buffer must hold a fresh picture for SavePng
    // to read.
    _drawing->Frames().Draw(_runtime);
    // Read before presenting: after a present the back buffer's content is undefined.
    std::string error = _renderer->SavePng(file);
    _renderer->Present();
    ++_draws;
    return error;
}

void SdlHost::Frame()
{
    auto start = SteadyClock::now();
    // The first frame has no earlier time to measure from, so it takes one nominal step, 1/60 s at
    // 60 frames per second.
    double delta = _firstFrame ? 1.0 / FramesPerSecond() : std::chrono::duration<double>(start - _lastFrame).count();
    _firstFrame = false;
    _lastFrame = start;
    // A two-second stall, for example, advances the runtime by only a third of a second.
    delta = std::clamp(delta, 0.0, kMaxRealDelta);

    // Events come before the step so that input and pauses act in this same frame, and a resize
    // reaches the UI before it is stepped. Text input is synced after the step, because the step
    // can move the focus.
    PumpEvents();
    EnsureAudio();
    _drawing->Frames().SyncPictureFolder(_runtime);
    SyncScreenSize();
    RunGuarded("Frame", [&] { _runtime.Step(delta); });
    SyncTextInput();

    if (_runtime.VSync() != _vsync) {
        _vsync = _runtime.VSync();
        _renderer->SetVSync(_vsync);
    }
    if (_drawing->Frames().DrawIfChanged(_runtime)) {
        _renderer->Present();
        ++_draws;
    }

    // Present may already wait for the display; otherwise hold the target frame rate here.
    auto next = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / FramesPerSecond()));
    // The wait counts from the frame's start, so work is taken off it: at 60 frames per second, 5
    // ms of work leaves about 11.7 ms of sleep. A late frame does not wait.
    if (SteadyClock::now() < next)
        std::this_thread::sleep_until(next);
}

void SdlHost::PumpEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
}

// Goes from window points to output pixels, then through the fitted viewport to canvas units. With
// a 540x960 window and a 1080x1920 output, the point (270, 480) becomes the pixel (540, 960)
// before the fit. Without a window the result is the zero point.
Vec2 SdlHost::WindowToCanvas(Vec2 p) const
{
    if (!IsOpen())
        return {};
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    int ow = _renderer->OutputWidth(), oh = _renderer->OutputHeight();
    // Window points and output pixels differ on high-density screens.
    Vec2 pixel { p.x * static_cast<float>(ow) / static_cast<float>(std::max(1, ww)), p.y * static_cast<float>(oh) / static_cast<float>(std::max(1, wh)) };
    return CanvasViewport::Fit(ow, oh, Canvas::ReferenceSize()).ToCanvas(pixel);
}

// Gives each touching finger a small id of its own, starting at 1 because 0 is the mouse. Ids are
// not reused: a finger that lifts and lands again gets a new one. With create false, an unknown
// finger yields -1, which callers must check.
int SdlHost::PointerFor(SDL_FingerID finger, bool create)
{
    auto it = _fingers.find(finger);
    if (it != _fingers.end())
        return it->second;
    if (!create)
        return -1;
    int id = _nextPointer++;
    _fingers[finger] = id;
    return id;
}

void SdlHost::HandleEvent(const SDL_Event& e)
{
    _haptics->HandleEvent(e);
    // Looked up for each event because the UI may be absent. Input is then dropped, while window
    // and quit events still work.
    UiSystem* ui = UiSystem::Find(_runtime);
    InputRouter* input = ui ? &ui->Input() : nullptr;
    switch (e.type) {
    case SDL_QUIT:
        _runtime.RequestQuit();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // A reset loses what was drawn on the graphics device, so the next frame must draw even if
        // the app's state is unchanged.
        _drawing->Frames().Invalidate();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            _minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            _minimised = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _unfocused = true;
            // The press cannot end inside the window any more.
            if (input) {
                if (_mouseDown)
                    input->TouchCancel(0);
                for (auto& [finger, id] : _fingers)
                    input->TouchCancel(id);
            }
            // Forgetting the presses here makes a late button or finger release do nothing, so a
            // cancelled touch is not ended a second time.
            _mouseDown = false;
            _fingers.clear();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _unfocused = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            _runtime.RequestQuit();
            break;
        default:
            break;
        }
        // The window system may have thrown the shown picture away, or shows it at another size.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED
            || e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
            _drawing->Frames().Invalidate();
        // Both causes are combined from stored flags, so regaining focus does not resume a window
        // that is still minimised.
        SetWindowPaused(_minimised || (_options.pauseOnFocusLoss && _unfocused));
        break;
    case SDL_MOUSEBUTTONDOWN:
        // The which test keeps mouse events made from touches out, so one finger cannot press as
        // both pointer 0 and its own id.
        if (input && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            _mouseDown = true;
            input->TouchDown(0, WindowToCanvas({ static_cast<float>(e.button.x), static_cast<float>(e.button.y) }));
        }
        break;
    case SDL_MOUSEMOTION:
        if (input && _mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
            input->TouchMove(0, WindowToCanvas({ static_cast<float>(e.motion.x), static_cast<float>(e.motion.y) }));
        break;
    case SDL_MOUSEBUTTONUP:
        // Needs a press that began here; a release after a cancelled or foreign press is ignored.
        if (input && _mouseDown && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            _mouseDown = false;
            input->TouchUp(0, WindowToCanvas({ static_cast<float>(e.button.x), static_cast<float>(e.button.y) }));
        }
        break;
    case SDL_MOUSEWHEEL:
        if (input) {
            int mx = 0, my = 0;
            // The scroll goes to whatever lies under the mouse pointer, so its current position is
            // needed along with the wheel's movement.
            SDL_GetMouseState(&mx, &my);
            // SDL counts notches (fractions from touchpads); lists scroll by canvas units.
            float amount = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f) * kWheelNotch;
            input->Wheel(WindowToCanvas({ static_cast<float>(mx), static_cast<float>(my) }), amount);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (!input)
            break;
        // Finger positions are fractions of the window.
        int ww = 1, wh = 1;
        // Fractions become window points first so that touches share the mouse's conversion: x =
        // 0.5 in a 540-wide window is 270.
        SDL_GetWindowSize(_window, &ww, &wh);
        Vec2 p = WindowToCanvas({ e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh) });
        if (e.type == SDL_FINGERDOWN) {
            input->TouchDown(PointerFor(e.tfinger.fingerId, true), p);
        } else if (e.type == SDL_FINGERMOTION) {
            int id = PointerFor(e.tfinger.fingerId, false);
            if (id >= 0)
                input->TouchMove(id, p);
        } else {
            // A finger missing from the map, such as one cancelled when focus was lost, gives -1
            // and is skipped.
            int id = PointerFor(e.tfinger.fingerId, false);
            if (id >= 0) {
                input->TouchUp(id, p);
                _fingers.erase(e.tfinger.fingerId);
            }
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (input)
            input->TypeText(e.text.text);
        break;
    case SDL_TEXTEDITING:
        // An input method composing (Vietnamese Telex, for one): shown until it commits.
        if (input)
            input->ComposeText(e.edit.text);
        break;
    case SDL_KEYDOWN:
        if (!input)
            break;
        switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: input->Key(KeyCode::Backspace); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: input->Key(KeyCode::Enter); break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: input->Key(KeyCode::Escape); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void SdlHost::SetWindowPaused(bool paused)
{
    // Only undo a pause this window caused: a pause from elsewhere (automation) stays.
    if (paused == _windowPaused)
        return;
    // The runtime was paused by someone else, so _windowPaused stays false. When the window comes
    // back, the check above returns early and that other pause is left in place.
    if (paused && _runtime.IsPaused())
        return;
    _windowPaused = paused;
    _runtime.Pause(paused);
}

// Passes the renderer's output size to the UI only when it differs, so an unchanged window does
// not set it again every frame.
void SdlHost::SyncScreenSize()
{
    if (!IsOpen())
        return;
    if (UiSystem* ui = UiSystem::Find(_runtime)) {
        int w = _renderer->OutputWidth(), h = _renderer->OutputHeight();
        Vec2 size = ui->ScreenSize();
        if (static_cast<int>(size.x) != w || static_cast<int>(size.y) != h)
            ui->SetScreenSize(w, h);
    }
}

// Keeps SDL's text input in step with whether a field has the focus, calling SDL only on a change.
// Without a UI it is turned off.
void SdlHost::SyncTextInput()
{
    UiSystem* ui = UiSystem::Find(_runtime);
    bool wanted = ui && ui->Input().Focused();
    if (wanted != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wanted)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

// Follows the current mixer service, opens the device when one first appears, and pauses it with
// the runtime. It runs each frame, so every step acts only on a difference.
void SdlHost::EnsureAudio()
{
    AudioMixer* mixer = _runtime.GetServices().Find<AudioMixer>();
    if (mixer != _mixer.load()) {
        // A new (or no) mixer: the callback must never see one that is going away.
        CloseAudio();
        // Stored while no device is open, and before one is opened below, so the callback's first
        // run already finds the new mixer.
        _mixer = mixer;
    }
    if (_audioInitialised && mixer && !_audioDevice) {
        SDL_AudioSpec want {};
        want.freq = AudioMixer::SampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(AudioMixer::Channels);
        want.samples = kAudioBufferFrames;
        want.callback = &SdlHost::AudioCallback;
        want.userdata = this;
        SDL_AudioSpec have {};
        // No changes allowed: SDL converts to whatever the device really plays.
        _audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!_audioDevice) {
            Log::Warning("No sound device: {}", SDL_GetError());
            _audioInitialised = false; // do not retry every frame
            return;
        }
        // SDL opens devices paused. Recording that lets the block below start playback at once, or
        // leave it silent if the runtime is paused.
        _audioPaused = true;
    }
    if (_audioDevice) {
        bool paused = _runtime.IsPaused();
        if (paused != _audioPaused) {
            SDL_PauseAudioDevice(_audioDevice, paused ? 1 : 0);
            _audioPaused = paused;
        }
    }
}

// The device is closed before the mixer pointer is cleared; once this returns, no callback can
// still be using the old mixer. Calling it with no device open is harmless.
void SdlHost::CloseAudio()
{
    if (_audioDevice) {
        SDL_CloseAudioDevice(_audioDevice); // waits for a running callback to finish
        _audioDevice = 0;
    }
    _mixer = nullptr;
}

// Runs on SDL's audio thread, so it touches nothing of the host but the atomic pointer. The length
// is in bytes: with two channels, 4096 bytes are 512 frames of two 4-byte floats. With no mixer
// the buffer is filled with silence, since SDL plays whatever is left in it.
void SdlHost::AudioCallback(void* self, Uint8* stream, int length)
{
    auto* host = static_cast<SdlHost*>(self);
    int frames = length / static_cast<int>(sizeof(float) * AudioMixer::Channels);
    AudioMixer* mixer = host->_mixer.load();
    if (mixer && frames > 0)
        mixer->Mix(reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<size_t>(length));
}

// Needs an open host: after a failed start there are no drawing services to refer to.
FrameRenderer& SdlHost::Frames() { return _drawing->Frames(); }

} // namespace wp
