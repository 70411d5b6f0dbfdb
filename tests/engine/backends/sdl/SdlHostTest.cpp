/*
 * Drives SdlHost with hand-made SDL events and checks what comes out in the runtime, the widgets,
 * the window's pixels and the audio device. A fixture test builds its scene in the shared Runtime,
 * makes a host on it, pushes events into SDL's queue and then runs frames, in which the host takes
 * them up. Results are read from counters, widget state or a screenshot loaded back from disk. One
 * plain test starts the same binary again under xvfb-run, and an environment variable tells that
 * child to leave the choice of video driver to SDL.
 */
#include "engine/backends/sdl/SdlHost.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/render/CameraViewCapture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/PixelTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"

#include <SDL_image.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <utility>
#include <sys/wait.h>

extern char** environ;

using namespace wp;
namespace fs = std::filesystem;

namespace {

// Set in the child that runs under a virtual X display.
constexpr const char* kUnderXvfb = "WP_SDL_TEST_UNDER_XVFB";

// Keeps the argument of each pause notification in order, so a test can compare the whole sequence
// and notice a repeated one.
class PauseJournal : public Component {
public:
    std::vector<bool> pauses;

protected:
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// Queues the event without handling it: the host sees it in a later RunFrames. The window id ties
// it to the host's window.
void PushWindowEvent(SDL_Window* window, Uint8 event)
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    SDL_PushEvent(&e);
}

// Takes window coordinates, not canvas ones. Motion and button events use different members of the
// SDL_Event union, so the type decides which one is filled; anything but motion is treated as a
// left button press or release.
void PushMouse(SDL_Window* window, Uint32 type, int x, int y)
{
    SDL_Event e {};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// A window on SDL's dummy video driver: real SDL windows, renderer and event queue, no display.
class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        // SDL reads the driver variables when its video and audio start, so they are set before a
        // test makes its host. The child under the virtual display skips the dummy driver, and SDL
        // then finds the X server through DISPLAY.
        if (!std::getenv(kUnderXvfb))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // The button covers 400x200 canvas units around the centre. On a 1080x1920 canvas shown in a
    // 540x960 window that is x 170 to 370 and y 430 to 530 in window pixels, so a click at (270,
    // 480) hits it and one at (20, 20) does not.
    Object* CanvasWithButton(Button** button)
    {
        Object* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        Object* b = rt.CreateObject("ClickCall", canvas);
        b->GetTransform().sizeDelta = { 400, 200 }; // centred on the canvas
        b->AddComponent<Image>()->SetColor({ 1, 0, 0, 1 });
        *button = b->AddComponent<Button>();
        return canvas;
    }

    // Outlives the host, which is a local of the test body and holds on to this runtime.
    Runtime rt;
};

} // namespace

TEST_F(SdlHostTest, OpensAWindowDrawsAndQuitsWhenClosed)
{
    Button* button = nullptr;
    CanvasWithButton(&button);
    SdlHost host(rt, {});
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    if (std::getenv(kUnderXvfb)) {
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(host.Window(), &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_TRUE(SDL_GetWindowFlags(host.Window()) & SDL_WINDOW_RESIZABLE);

    host.RunFrames(3);
    EXPECT_EQ(rt.GetTime().frameCount, 3);
    EXPECT_GT(rt.GetTime().unscaledTime, 0);
    // A frame's time step is capped at a third of a second, however slow the machine is; the small
    // addition only allows for rounding.
    EXPECT_LE(rt.GetTime().unscaledDeltaTime, 1.0 / 3.0 + 1e-9);

    auto dir = fs::temp_directory_path() / fmt::format("wp_sdlhost_{}", ::getpid());
    fs::create_directories(dir);
    ASSERT_EQ(host.Screenshot((dir / "window.png").string()), "");
    SDL_Surface* shot = IMG_Load((dir / "window.png").c_str());
    ASSERT_NE(shot, nullptr);
    // Compared with the renderer's output, since a window's size in pixels can differ from its
    // size in window units.
    EXPECT_EQ(shot->w, host.GetRenderer().OutputWidth());
    // The loaded PNG may have another pixel layout. RGBA32 puts the bytes in memory as red, green,
    // blue, alpha on any byte order, which the indexing below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    // Rows are stepped by pitch rather than by width * 4, because SDL may pad them.
    auto* centre = static_cast<uint8_t*>(rgba->pixels) + (rgba->h / 2) * rgba->pitch + (rgba->w / 2) * 4;
    EXPECT_EQ(centre[0], 255) << "the button's red is on screen";
    EXPECT_EQ(centre[1], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    fs::remove_all(dir);

    // The recorder's view, offscreen: no overlay interface, so only the clear colour.
    std::vector<uint8_t> view;
    ASSERT_NE(rt.GetServices().Find<CameraViewCapture>(), nullptr);
    ASSERT_TRUE(rt.GetServices().Get<CameraViewCapture>().Capture(72, 128, view));
    // Row 64, column 36 is the centre of the 72x128 view, where the button would be; the index is
    // that of the pixel's red byte.
    EXPECT_EQ(view[(64 * 72 + 36) * 4], 0) << "the overlay button is not in the camera view";

    // Queued beforehand, because RunUntilQuit returns only when something asks it to quit.
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    host.RunUntilQuit();
    EXPECT_TRUE(rt.QuitRequested());
    rt.Quit();
    // Asking for more frames after the runtime has quit must return and leave it quit.
    host.RunFrames(5);
    EXPECT_TRUE(rt.HasQuit());
}

TEST_F(SdlHostTest, MouseClicksReachWidgetsInCanvasCoordinates)
{
    Button* button = nullptr;
    CanvasWithButton(&button);
    int clicks = 0;
    auto keep153 = button->onClick.AddListener([&] { ++clicks; });
    SdlHost host(rt, { 540, 960 });
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    host.RunFrames(1);

    // The 1080x1920 canvas is shown at half size, so window coordinates double: 270 becomes 540
    // and 480 becomes 960.
    EXPECT_NEAR(host.WindowToCanvas({ 270, 480 }).x, 540, 1e-3);
    EXPECT_NEAR(host.WindowToCanvas({ 270, 480 }).y, 960, 1e-3);

    PushMouse(host.Window(), SDL_MOUSEBUTTONDOWN, 270, 480);
    // Released two pixels right and one down from the press: a small slip within the button still
    // counts as a click.
    PushMouse(host.Window(), SDL_MOUSEBUTTONUP, 272, 481);
    host.RunFrames(2);
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(UiSystem::Find(rt)->Input().LastPressPath());
    EXPECT_EQ(*UiSystem::Find(rt)->Input().LastPressPath(), "Canvas/ClickCall");

    // (20, 20) in the window is (40, 40) on the canvas: outside the button.
    PushMouse(host.Window(), SDL_MOUSEBUTTONDOWN, 20, 20);
    PushMouse(host.Window(), SDL_MOUSEBUTTONUP, 20, 20);
    host.RunFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlHostTest, ThreeWheelNotchesScrollAListByRowsNotPixels)
{
    Object* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* viewport = rt.CreateObject("Viewport", canvas);
    viewport->GetTransform().StretchToParent();
    viewport->AddComponent<Image>();
    auto* scroll = viewport->AddComponent<ScrollRect>();
    Object* content = rt.CreateObject("Content", viewport);
    Transform& t = content->GetTransform();
    // Anchored to the viewport's top edge with the pivot at its own top, so anchoredPosition.y
    // starts at 0 and grows as the list scrolls down. The height of 6000 against a canvas 1920
    // high leaves 4080 units to scroll; content that fitted would have nowhere to go.
    t.anchorMin = { 0, 1 };
    t.anchorMax = { 1, 1 };
    t.pivot = { 0.5f, 1 };
    t.sizeDelta = { 0, 6000 };
    scroll->SetContent(content);
    SdlHost host(rt, { 540, 960 });
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    host.RunFrames(1);
    // The wheel events below carry no position, so the pointer is first moved over the list.
    PushMouse(host.Window(), SDL_MOUSEMOTION, 270, 480);
    for (int notch = 0; notch < 3; ++notch) {
        SDL_Event e {};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(host.Window());
        // Negative is a turn towards the user, that is, down. Both the whole and the precise
        // amount are filled in, so they agree whichever one is read.
        e.wheel.y = -1;
        e.wheel.preciseY = -1;
        SDL_PushEvent(&e);
    }
    host.RunFrames(2);
    EXPECT_NEAR(std::as_const(*content).GetTransform().anchoredPosition.y, 3 * SdlHost::kWheelNotch, 1)
        << "wheel down shows what is below, a useful distance per notch";
}

TEST_F(SdlHostTest, MinimisingPausesAndRestoringResumes)
{
    auto* journal = rt.CreateObject("Journal")->AddComponent<PauseJournal>();
    SdlHost host(rt, { 540, 960 });
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    host.RunFrames(1);
    // Drops anything reported during the start, so the final comparison holds only what the window
    // events caused.
    journal->pauses.clear();

    PushWindowEvent(host.Window(), SDL_WINDOWEVENT_MINIMIZED);
    host.RunFrames(1);
    EXPECT_TRUE(rt.IsPaused());
    // A second reason to be in the background while already paused; it must not notify again, and
    // it keeps the pause in force when the window is restored.
    PushWindowEvent(host.Window(), SDL_WINDOWEVENT_FOCUS_LOST);
    host.RunFrames(1);
    PushWindowEvent(host.Window(), SDL_WINDOWEVENT_RESTORED);
    host.RunFrames(1);
    EXPECT_TRUE(rt.IsPaused()) << "still in the background: restored but without the focus";
    PushWindowEvent(host.Window(), SDL_WINDOWEVENT_FOCUS_GAINED);
    host.RunFrames(1);
    EXPECT_FALSE(rt.IsPaused());
    EXPECT_EQ(journal->pauses, (std::vector<bool> { true, false })) << "one notification per change";

    // A pause that did not come from the window is not undone by it.
    rt.Pause(true);
    // Losing and regaining the focus would normally end in a resume; here the pause was there
    // before the window events, so it has to survive both.
    PushWindowEvent(host.Window(), SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(host.Window(), SDL_WINDOWEVENT_FOCUS_GAINED);
    host.RunFrames(1);
    EXPECT_TRUE(rt.IsPaused());
}

TEST_F(SdlHostTest, TypedTextGoesToTheFocusedField)
{
    Object* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* fieldObject = rt.CreateObject("_inputField", canvas);
    fieldObject->GetTransform().sizeDelta = { 600, 120 };
    fieldObject->AddComponent<Image>();
    auto* field = fieldObject->AddComponent<InputField>();
    Object* label = rt.CreateObject("Text", fieldObject);
    label->GetTransform().StretchToParent();
    field->SetTextComponent(label->AddComponent<Text>());

    SdlHost host(rt, { 540, 960 });
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    host.RunFrames(1);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no keyboard while nothing is focused";

    // Focus is given in code, without a click; the frame after it lets the host follow by turning
    // SDL's text input on.
    field->ActivateInputField();
    host.RunFrames(1);
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event e {};
    e.type = SDL_TEXTINPUT;
    // Five bytes in UTF-8, since "à" takes two, plus the terminator, which fits SDL's fixed text
    // buffer.
    std::strcpy(e.text.text, "Chào");
    SDL_PushEvent(&e);
    SDL_Event back {};
    // Backspace arrives as a key and not as text. Queued after the text, it removes the final "o";
    // handled the other way round, it would find an empty field and leave the whole word.
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&back);
    host.RunFrames(2);
    EXPECT_EQ(field->GetText(), "Chà");

    field->DeactivateInputField();
    host.RunFrames(1);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Escape and the phone's back key go back (a focused field takes Escape for itself first); keys
// the app does not use do nothing.
TEST_F(SdlHostTest, EscapeAndTheBackKeyGoBackOtherKeysDoNot)
{
    Object* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* fieldObject = rt.CreateObject("_inputField", canvas);
    fieldObject->AddComponent<Image>();
    auto* field = fieldObject->AddComponent<InputField>();
    SdlHost host(rt, { 540, 960 });
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    int backs = 0;
    // Counts the requests to go back. The connection stays in scope for the whole test, as do the
    // counter and the host that the lambdas refer to.
    Connection listening = UiSystem::Install(rt).Input().onBackKey.AddListener([&] { ++backs; });
    auto press = [&](SDL_Keycode key) {
        SDL_Event e {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        host.RunFrames(2);
    };
    struct Case {
        SDL_Keycode key;
        int backs;
    };
    for (const Case c : { Case { SDLK_ESCAPE, 1 }, Case { SDLK_AC_BACK, 1 }, Case { SDLK_a, 0 }, Case { SDLK_F5, 0 }, Case { SDLK_RETURN, 0 } }) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        // Reset for each key, so the expected number is that key's own and not a running total.
        backs = 0;
        press(c.key);
        EXPECT_EQ(backs, c.backs);
    }
    // With the field focused the same Escape has a different receiver: it ends the editing and
    // must not also reach the back listeners.
    field->ActivateInputField();
    host.RunFrames(1);
    backs = 0;
    press(SDLK_ESCAPE);
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(field->IsFocused()) << "the field let go of the keyboard instead";
}

TEST_F(SdlHostTest, AudioDeviceOpensOnceThereIsAMixer)
{
    SdlHost host(rt, { 540, 960 });
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    host.RunFrames(1);
    EXPECT_FALSE(host.AudioOpen());
    // The test keeps its own reference, so withdrawing the service below does not destroy the
    // mixer while the device may still be playing from it.
    auto mixer = std::make_shared<AudioMixer>();
    rt.GetServices().Provide<AudioMixer>(mixer);
    host.RunFrames(1);
    EXPECT_TRUE(host.AudioOpen());
    // The service is dropped first and the mixer kept alive until the next frame: the callback
    // may run until the host notices.
    rt.GetServices().Provide<AudioMixer>(nullptr);
    // The host looks for the mixer once per frame, so the device closes during this one and not at
    // the moment the service is withdrawn.
    host.RunFrames(1);
    EXPECT_FALSE(host.AudioOpen()) << "the device never outlives its mixer";
    // Let go only after the device is closed, when no audio callback can still reach the mixer.
    mixer.reset();
}

TEST_F(SdlHostTest, ResizingRefitsTheCanvas)
{
    SdlHost host(rt, { 540, 960 });
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    UiSystem& ui = UiSystem::Install(rt);
    host.RunFrames(1);
    SDL_SetWindowSize(host.Window(), 800, 800);
    host.RunFrames(2);
    EXPECT_EQ(ui.ScreenSize(), (Vec2 { static_cast<float>(host.GetRenderer().OutputWidth()), static_cast<float>(host.GetRenderer().OutputHeight()) }));
    // A window system may refuse or adjust the requested size, so the worked numbers are checked
    // only when it was granted.
    if (host.GetRenderer().OutputWidth() == 800) {
        // 1080x1920 in 800x800: scale 800/1920, bars at the sides.
        Vec2 c = host.WindowToCanvas({ 400, 400 });
        // At scale 800/1920 the canvas is 450 pixels wide, which leaves bars of 175. Window x 400
        // is then (400 - 175) * 1920 / 800 = 540, and y 400 is 400 * 1920 / 800 = 960.
        EXPECT_NEAR(c.x, 540, 0.5);
        EXPECT_NEAR(c.y, 960, 0.5);
    }
}

TEST_F(SdlHostTest, DrawsOnlyTheFramesWhosePictureChanges)
{
    Button* button = nullptr;
    Object* canvas = CanvasWithButton(&button);
    auto picture = std::make_shared<PixelTexture>(2, 2);
    Object* video = rt.CreateObject("Video", canvas);
    // The video sits above the button and the label below it, so the three do not overlap and each
    // change shows on screen.
    video->GetTransform().anchoredPosition = { 0, 600 };
    video->GetTransform().sizeDelta = { 300, 300 };
    video->AddComponent<RawImage>()->SetTexture(picture);
    Object* labelObject = rt.CreateObject("Label", canvas);
    labelObject->GetTransform().anchoredPosition = { 0, -600 };
    labelObject->GetTransform().sizeDelta = { 600, 100 };
    Text* label = labelObject->AddComponent<Text>();
    label->SetText("quiet");
    label->SetFontSize(60);
    auto* image = button->GetObject()->GetComponent<Image>();

    SdlHost host(rt, { 540, 960 });
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    // A few frames for the first drawing to settle; the count taken afterwards is the baseline for
    // the quiet frames.
    host.RunFrames(5);
    int64_t draws = host.DrawCount();
    EXPECT_GE(draws, 1);
    host.RunFrames(30);
    EXPECT_EQ(host.DrawCount(), draws) << "quiet frames are neither drawn nor presented";
    // The 5 settling frames and the 30 quiet ones.
    EXPECT_EQ(rt.GetTime().frameCount, 35) << "while the updates still run every frame";

    // Declared outside the cases so that the loop can stop the tween that one of them starts.
    Tween fade;
    struct Case {
        const char* what;
        std::function<void()> change;
        int frames;
        int atLeast; // draws the change must cause within those frames
    };
    // The draws are counted from before the change runs, so frames run inside it count too. The
    // tween has a length of 30, far more than 5 frames, and moves linearly, so the label differs
    // in every one of them and each must be drawn.
    const Case cases[] = {
        { "a tap (pressed tint, then released)",
            [&] {
                PushMouse(host.Window(), SDL_MOUSEBUTTONDOWN, 270, 480);
                // Without a frame between them, press and release would be handled together and
                // the pressed tint might not be drawn.
                host.RunFrames(1);
                PushMouse(host.Window(), SDL_MOUSEBUTTONUP, 270, 480);
            },
            2, 2 },
        { "a playing tween, every frame", [&] { fade = DOFade(label, 0.1f, 30.f).SetEase(Ease::Linear); }, 5, 5 },
        { "a new video frame", [&] { picture->MutablePixels()[0] = 200; }, 2, 1 },
        { "a colour set on a graphic", [&] { image->SetColor({ 0, 1, 0, 1 }); }, 2, 1 },
        { "a new text", [&] { label->SetText("changed"); }, 2, 1 },
        { "the window exposed", [&] { PushWindowEvent(host.Window(), SDL_WINDOWEVENT_EXPOSED); }, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        draws = host.DrawCount();
        c.change();
        host.RunFrames(c.frames);
        EXPECT_GE(host.DrawCount() - draws, c.atLeast);
        // The tween would otherwise go on changing the label and spoil the quiet check. The single
        // frame after it lets a last change be drawn before the count is taken again.
        fade.Kill();
        host.RunFrames(1);
        draws = host.DrawCount();
        host.RunFrames(10);
        EXPECT_EQ(host.DrawCount(), draws) << "quiet again afterwards";
    }

    // A screenshot draws on demand, whatever changed.
    auto dir = fs::temp_directory_path() / fmt::format("wp_sdlhost_quiet_{}", ::getpid());
    fs::create_directories(dir);
    draws = host.DrawCount();
    EXPECT_EQ(host.Screenshot((dir / "quiet.png").string()), "");
    EXPECT_EQ(host.DrawCount(), draws + 1);
    fs::remove_all(dir);

    // The recorder's frames come from the screen's drawing: a waiting request is served even
    // in a quiet frame.
    auto* capture = rt.GetServices().Find<CameraViewCapture>();
    ASSERT_NE(capture, nullptr);
    std::vector<uint8_t> view;
    bool taken = false;
    // The request only registers here. The buffer and the flag are filled during a later frame, so
    // both must live until then.
    capture->CaptureFromNextDraw(&view, Renderer::PixelOrder::Rgba, [&](bool ok, int, int) { taken = ok; });
    host.RunFrames(1);
    EXPECT_TRUE(taken);
}

// The same window on a real X server (a virtual one): the test binary runs itself again under
// xvfb-run, so CTest exercises the X11 path wherever xvfb is installed.
TEST(SdlHostOnX11, StartsAndQuitsCleanlyUnderAVirtualDisplay)
{
    // Keeps the child from starting a child of its own.
    if (std::getenv(kUnderXvfb))
        GTEST_SKIP() << "already the child";
    const char* xvfb = "/usr/bin/xvfb-run";
    if (!fs::exists(xvfb))
        GTEST_SKIP() << "xvfb-run is not installed";
    // Resolved here, because in the process started below /proc/self/exe would name another
    // program.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=SdlHostTest.OpensAWindowDrawsAndQuitsWhenClosed:SdlHostTest.MouseClicksReachWidgetsInCanvasCoordinates:"
                         "SdlHostTest.DrawsOnlyTheFramesWhosePictureChanges";
    // The -a option picks a free display number, so parallel runs do not collide, and -s passes
    // the rest on to the server: a 1280x1024 screen, tall enough for the 960-pixel window.
    std::vector<std::string> args { xvfb, "-a", "-s", "-screen 0 1280x1024x24", self, filter };
    // Holds pointers into the strings of args, so args must be complete before this and stay
    // unchanged until the spawn. The same goes for envp and env below.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    // Copies the environment without two entries: the dummy video driver that earlier tests may
    // have set, which would keep the child off X11, and any DISPLAY, so that the one xvfb-run sets
    // is used. The lengths 16 and 8 include the equals sign.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    env.emplace_back(std::string(kUnderXvfb) + "=1");
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, with 0 for success, and does not search PATH,
    // hence the full path.
    ASSERT_EQ(posix_spawn(&pid, xvfb, nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code means something only for a process that ended by itself, so a death by signal
    // is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the window tests failed on X11 (see their output above)";
}

// Opaque run-time pictures (camera and video frames) are kept in the window's own layout; the
// same source turning translucent, or opaque again, must still blend, or copy, as its pixels say.
TEST_F(SdlHostTest, RunTimePicturesBlendAsTheirPixelsSayWhenTheyTurnTranslucentOrOpaque)
{
    Object* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* back = rt.CreateObject("Back", canvas);
    back->GetTransform().StretchToParent();
    back->AddComponent<Image>()->SetColor({ 0, 0, 1, 1 });
    Object* front = rt.CreateObject("Picture", canvas);
    front->GetTransform().StretchToParent();
    auto picture = std::make_shared<PixelTexture>(8, 16); // enlarged to the window, as a clip is
    front->AddComponent<RawImage>()->SetTexture(picture);
    SdlHost host(rt, {});
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    auto dir = fs::temp_directory_path() / fmt::format("wp_sdlhost_alpha_{}", ::getpid());
    fs::create_directories(dir);

    struct Case {
        const char* what;
        uint8_t alpha;
        int red, blue; // expected at the centre
    };
    // The order matters: the same texture goes from opaque to translucent and back, so a mode kept
    // from the previous case shows up as a wrong colour. At alpha 128 the red is 255 * 128 / 255 =
    // 128 and the blue behind keeps 255 * 127 / 255 = 127.
    const Case cases[] = {
        { "opaque red covers the blue", 255, 255, 0 },
        { "half-transparent red blends with the blue", 128, 128, 127 },
        { "opaque again", 255, 255, 0 },
        { "fully transparent shows the blue", 0, 0, 255 },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t>& px = picture->MutablePixels();
        // Four bytes per pixel. The red byte stays 255 even at alpha 0, so red on screen in the
        // last case would mean that alpha was ignored.
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = 255;
            px[i + 1] = px[i + 2] = 0;
            px[i + 3] = c.alpha;
        }
        host.RunFrames(1);
        const fs::path file = dir / "shot.png";
        ASSERT_EQ(host.Screenshot(file.string()), "");
        SDL_Surface* shot = IMG_Load(file.c_str());
        ASSERT_NE(shot, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        const auto* centre = static_cast<uint8_t*>(rgba->pixels) + (rgba->h / 2) * rgba->pitch + (rgba->w / 2) * 4;
        // Two steps of tolerance for rounding in the blend.
        EXPECT_NEAR(centre[0], c.red, 2) << c.what;
        EXPECT_NEAR(centre[2], c.blue, 2) << c.what;
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(shot);
    }
    fs::remove_all(dir);
}
