/*
 * Records real clips from the AR mode of the home scene and checks what becomes of them: saved
 * under a name, deleted, or never made. A tap on the record button starts a recording, and a
 * second tap or the limit ends it. The encoder then finishes on its own thread, so the tests wait
 * for it before they look at the popup, the files or the saved records. Clips are probed as
 * finished files, and the failure cases break the data folder or cap the file size.
 */
#include "app/ar/ARRoot.h"
#include "app/ar/ScreenAR.h"
#include "app/record/AlbumRecordScreen.h"
#include "app/ar/RecordButton.h"
#include "app/record/RecordVideoItem.h"
#include "app/record/RecordManager.h"
#include "app/record/RecordPopup.h"
#include "app/record/RecordSaver.h"
#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/Localization.h"
#include "engine/platform/ScriptedCameras.h"
#include "engine/platform/ScriptedPermissions.h"
#include "engine/render/DrawingServices.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/support/AppSceneRig.h"
#include "tests/support/Ffprobe.h"
#include "tests/support/Settle.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using wp::test::AppSceneOptions;
using wp::test::AppSceneRig;
namespace fs = std::filesystem;

namespace {

// The home scene with the AR mode on the scripted phone (camera granted, no interstitial fill, so
// every ad completion runs at once), a renderer for the camera view and the clip store; the AR
// mode is entered.
class RecordRig : public AppSceneRig {
public:
    RecordManager* record { nullptr };
    RecordSaver* saver { nullptr };
    // Declared before the drawing services, which are built on it and so must be destroyed first.
    std::unique_ptr<wp::Renderer> renderer { wp::Renderer::ForSurface(540, 960) };
    std::unique_ptr<wp::DrawingServices> drawing;

    explicit RecordRig(std::vector<std::pair<std::string, nlohmann::json>> knobs = {})
        : AppSceneRig(Options(std::move(knobs)))
    {
        wp::Log::SetConsoleEnabled(false);
        drawing = std::make_unique<wp::DrawingServices>(rt, *renderer);
        // The cast holds because the build step in Options puts a RecordManager into the
        // controller.
        record = static_cast<RecordManager*>(controller->GetRecordManager());
        saver = rt.FindObjectOfType<RecordSaver>();
        Frames(1);
        SkipIntro();
        Frames(1);
        // Stays empty until Show reports back, which tells a mode that never answered from one
        // that was refused.
        std::optional<bool> entered;
        controller->SetCurrentMode(GameMode::AR);
        record->Show([&entered](bool ok) { entered = ok; });
        RunUntil([&] { return entered.has_value(); }, 10);
        EXPECT_EQ(entered, std::optional<bool>(true));
    }
    ~RecordRig() { drawing.reset(); }

    // Static because it runs for the base class's constructor, before this rig's own members
    // exist.
    static AppSceneOptions Options(std::vector<std::pair<std::string, nlohmann::json>> knobs)
    {
        AppSceneOptions o;
        o.knobs = { { "camera.permission", "granted" }, { "ads.interstitial.fill", false }, { "ads.direct_interstitial.fill", false } };
        // Knobs of a single test go after the defaults.
        for (auto& k : knobs)
            o.knobs.push_back(k);
        o.build = [](AppSceneRig& rig) {
            auto& services = rig.rt.GetServices();
            // The cameras get a raw pointer to the same permissions object that is registered as
            // the service, so both work from one permission state.
            auto permissions = std::make_shared<wp::ScriptedPermissions>(rig.rt, *rig.knobs);
            services.Provide<wp::PermissionService>(permissions);
            services.Provide<wp::CameraService>(std::make_shared<wp::ScriptedCameras>(rig.rt.GetTime(), *rig.knobs, permissions.get()));
            rig.controller->_recordManager = RecordManager::Build(rig.rt);
            rig.rt.CreateObject("RecordSaver")->AddComponent<RecordSaver>();
        };
        return o;
    }

    ScreenAR* Screen() const { return record->GetScreenAR(); }
    RecordButton* Button() const { return Screen()->GetRecordButton(); }
    RecordPopup* Popup() const { return ui->GetPopup<RecordPopup>(); }
    void TapRecord() { Tap(Button()->GetObject()); }
    // True when both buttons are up, so a false result proves just that at least one of them is
    // hidden.
    bool ButtonsShown() const { return Screen()->_backButton->GetObject()->ActiveSelf() && Screen()->_albumButton->GetObject()->ActiveSelf(); }
    bool Tappable() const { return Button()->_button->Interactable(); }

    // Waits for the encoder (a real thread, slow on a busy machine) to have taken the stop in;
    // Settle's bound is for a hung worker.
    void WaitForFinish()
    {
        // Both conditions matter: the manager has to be out of its recording state, and the
        // dispatcher must have no work outstanding. The two frames afterwards give the screen time
        // to react.
        EXPECT_TRUE(wp::test::Settle(rt, [&] { Frames(1); },
            [&] { return !record->IsRecording() && rt.Dispatcher().PendingWork() == 0; }));
        Frames(2);
    }

    // The data folder holds other files too, such as prefs.json, so clips are picked by the start
    // of their name.
    std::vector<fs::path> Clips() const
    {
        std::vector<fs::path> clips;
        for (const auto& f : wp::FileStore::ListFiles(DataDir()))
            if (f.filename().string().rfind("recording_", 0) == 0)
                clips.push_back(f);
        return clips;
    }
};

TEST(RecordManagerTest, FiveSecondsGiveAClipToNameAndSave)
{
    RecordRig rig;
    ASSERT_TRUE(rig.ButtonsShown());
    rig.TapRecord();
    EXPECT_TRUE(rig.record->IsRecording());
    EXPECT_FALSE(rig.ButtonsShown()); // back and album hidden while recording
    rig.Seconds(5);
    EXPECT_EQ(rig.Button()->_timerText->GetText(), "00:05");
    rig.TapRecord();
    // The button is locked from the stop onwards, so no new recording can begin while this clip is
    // being finished or awaits a decision.
    EXPECT_FALSE(rig.Tappable());
    rig.WaitForFinish();
    ASSERT_TRUE(rig.Popup()->IsShowing());
    EXPECT_TRUE(rig.ButtonsShown());
    EXPECT_FALSE(rig.Tappable()); // until saved or deleted

    const std::string path = rig.record->CurrentRecordPath();
    ASSERT_FALSE(path.empty());
    // The time stamp differs on each run, so the name is compared by length alone.
    const std::string file = fs::path(path).filename().string();
    // recording_yyyy_MM_dd_HH_mm_ss_fff.mp4
    EXPECT_EQ(file.size(), std::string("recording_2026_12_24_10_00_00_000.mp4").size()) << file;
    auto v = wp::test::Probe(path);
    ASSERT_TRUE(v.readable);
    EXPECT_EQ(v.videoStreams, 1);
    EXPECT_EQ(v.audioStreams, 1); // this rig mixes no sound: a silent track as long as the picture
    EXPECT_NEAR(v.audioDuration, v.duration, 0.04);
    EXPECT_EQ(v.width, 720);
    EXPECT_EQ(v.height, 1280);
    EXPECT_EQ(v.frameRate, "30/1");
    EXPECT_NEAR(v.duration, 5.0, 0.1);
    // 5 s at 30 pictures a second make 150; the margin of 3 allows for the frames around start and
    // stop.
    EXPECT_NEAR(static_cast<double>(v.frameTimes.size()), 150, 3);
    // Key frames come 2 s apart, so a 5 s clip has them at 0, 2 and 4 s.
    ASSERT_EQ(v.keyFrameTimes.size(), 3u);
    EXPECT_NEAR(v.keyFrameTimes[1], 2.0, 0.02);
    EXPECT_NEAR(v.keyFrameTimes[2], 4.0, 0.02);

    rig.Tap(rig.Popup()->_saveButton->GetObject()); // nothing typed
    rig.Frames(2);
    ASSERT_EQ(rig.saver->Records().size(), 1u);
    EXPECT_EQ(rig.saver->Records()[0].Path, path);
    // An empty field gives a default name; its first eight characters are checked here.
    EXPECT_EQ(rig.saver->Records()[0].Name.substr(0, 8), "Record 0");
    // Saving hands the path over to the saver's record, and the manager lets go of it.
    EXPECT_TRUE(rig.record->CurrentRecordPath().empty());
    EXPECT_TRUE(rig.Tappable());
    EXPECT_FALSE(rig.Popup()->IsShowing());
}

TEST(RecordManagerTest, ATypedNameIsKeptAsTypedAndCancelDeletes)
{
    RecordRig rig;
    // The first pass saves under a name whose outer spaces must survive. The empty string marks
    // the second pass, which cancels.
    for (const char* name : { "  dance party ", "" }) {
        rig.TapRecord();
        // 1.5 s is past the 1 s below which a clip is dropped without asking.
        rig.Seconds(1.5);
        rig.TapRecord();
        rig.WaitForFinish();
        ASSERT_TRUE(rig.Popup()->IsShowing());
        EXPECT_EQ(rig.Popup()->_inputField->GetText(), ""); // cleared on every show
        const std::string path = rig.record->CurrentRecordPath();
        if (*name) {
            rig.Popup()->_inputField->SetText(name);
            rig.Tap(rig.Popup()->_saveButton->GetObject());
        } else {
            rig.Tap(rig.Popup()->_cancelButton->GetObject());
            EXPECT_FALSE(fs::exists(path));
        }
        rig.Frames(2);
        EXPECT_TRUE(rig.Tappable());
    }
    // One record and one file remain after two recordings: those of the saved pass.
    ASSERT_EQ(rig.saver->Records().size(), 1u);
    EXPECT_EQ(rig.saver->Records()[0].Name, "  dance party ");
    EXPECT_EQ(rig.Clips().size(), 1u);
}

TEST(RecordManagerTest, AShortTapDeletesTheClipWithoutAsking)
{
    RecordRig rig;
    rig.TapRecord();
    // Half a second is under the 1 s minimum, so the clip goes without the popup being shown.
    rig.Seconds(0.5);
    rig.TapRecord();
    rig.WaitForFinish();
    EXPECT_FALSE(rig.Popup()->IsShowing());
    EXPECT_TRUE(rig.Clips().empty());
    EXPECT_TRUE(rig.Tappable());
    EXPECT_TRUE(rig.ButtonsShown());
    EXPECT_TRUE(rig.saver->Records().empty());
}

// The limit, the 1 s rule and the stamps all run on real time: at time scale 0 the recording
// still stops by itself just after 10 s, and the clip is 10 s long.
TEST(RecordManagerTest, TheTenSecondLimitHoldsAtAnyTimeScale)
{
    RecordRig rig({ { "time_scale", 0 } });
    rig.rt.SetTimeScale(0);
    rig.Frames(1);
    rig.TapRecord();
    // 603 frames are 10.05 s, just past the limit, which is also the length expected of the clip
    // below. No second tap is made.
    rig.Frames(10 * 60 + 3);
    EXPECT_FALSE(rig.Button()->IsPressed());
    rig.WaitForFinish();
    ASSERT_TRUE(rig.Popup()->IsShowing());
    auto v = wp::test::Probe(rig.record->CurrentRecordPath());
    EXPECT_NEAR(v.duration, 10.05, 0.1);
}

TEST(RecordManagerTest, AStartThatFailsLeavesTheButtonIdleAndNothingToSave)
{
    RecordRig rig;
    // The data folder turns into a file: the recorder cannot create its clip.
    const fs::path data = rig.rt.GetPaths().persistentDataPath;
    // A path below a regular file cannot be made into a folder, so the start fails whatever rights
    // the test runs with.
    rig.rt.GetPaths().persistentDataPath = data / "prefs.json";
    const auto since = wp::Log::Next();
    rig.TapRecord();
    rig.WaitForFinish();
    EXPECT_FALSE(rig.Button()->IsPressed());
    EXPECT_FALSE(rig.Button()->IsCounting());
    EXPECT_TRUE(rig.Tappable());
    EXPECT_TRUE(rig.ButtonsShown());
    EXPECT_FALSE(rig.record->IsRecording());
    bool logged = false;
    // Matched by its beginning, since the reason that follows can vary.
    for (const auto& line : wp::Log::Since(since))
        logged |= line.text.rfind("Recording could not start: ", 0) == 0;
    EXPECT_TRUE(logged);
    // Leaves time for a popup that would come late.
    rig.Seconds(1);
    EXPECT_FALSE(rig.Popup()->IsShowing());

    // The next recording works and the failed one left no path behind.
    rig.rt.GetPaths().persistentDataPath = data;
    // Long enough to be offered for saving, so the popup proves that the button and the manager
    // both recovered.
    rig.TapRecord();
    rig.Seconds(1.5);
    rig.TapRecord();
    rig.WaitForFinish();
    EXPECT_TRUE(rig.Popup()->IsShowing());
}

TEST(RecordManagerTest, AClipThatCannotBeWrittenIsDeletedNotOfferedAndThePersonIsTold)
{
    // In a child process: its file-size limit, and SIGXFSZ at its default (death) until the app
    // ignores it, must not reach the other tests.
    struct Case {
        const char* language;
        const char* toast;
    };
    for (const Case& c : { Case { "English", "Not enough space to save the video" }, Case { "Vietnamese", "Không đủ dung lượng để lưu video" } }) {
        SCOPED_TRACE(c.language);
        // Test failures noted in the child would not reach the parent's results, so the child
        // sends its findings as text through this pipe. An empty text means that all checks held.
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With the default action in place, a write past the limit kills the child unless the
            // app has changed it, and the parent then reports the signal.
            std::signal(SIGXFSZ, SIG_DFL);
            std::string failures;
            {
                RecordRig rig;
                rig.rt.GetServices().Get<wp::Localization>().SetCurrentLanguage(c.language);
                rlimit small {};
                ::getrlimit(RLIMIT_FSIZE, &small);
                // Lowered once the scene is up, so the limit bites on the recording. It applies to
                // the size of each file, and the hard limit stays as it was.
                small.rlim_cur = 300 * 1024; // the disk is full after 300 kB
                ::setrlimit(RLIMIT_FSIZE, &small);
                const auto since = wp::Log::Next();
                const auto events = rig.rt.Events().Next();
                rig.TapRecord();
                // Well over the 1 s minimum, so a missing popup here cannot be put down to the
                // clip being too short.
                rig.Seconds(3);
                rig.TapRecord();
                rig.WaitForFinish();
                auto check = [&](bool ok, const char* what) {
                    if (!ok)
                        failures += std::string(what) + "; ";
                };
                check(!rig.Popup()->IsShowing(), "the save popup shows");
                check(rig.Clips().empty(), "a clip is left");
                check(rig.Tappable(), "the record button cannot be tapped");
                check(rig.record->CurrentRecordPath().empty(), "a clip path is kept");
                bool logged = false;
                for (const auto& line : wp::Log::Since(since))
                    logged |= line.text.rfind("Recording failed: ", 0) == 0;
                check(logged, "no log line");
                int toasts = 0;
                // Adds one for each toast with exactly the expected text, so both silence and a
                // repeated message fail the check.
                for (const auto& e : rig.rt.Events().OfKind("toast", events))
                    toasts += e.value("text", "") == c.toast;
                check(toasts == 1, "not told once");
            }
            (void)!::write(report[1], failures.data(), failures.size());
            ::_exit(0);
        }
        ::close(report[1]);
        // The parent has closed its own write end by now; were it still open, the read loop would
        // never see the end of the pipe.
        std::string failures;
        char buffer[256];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
            failures.append(buffer, static_cast<size_t>(n));
        ::close(report[0]);
        // Waiting comes after reading to the end, so a child with much to report cannot block on a
        // full pipe while the parent waits for it.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(failures, "");
    }
}

// Follows a clip from the save popup into the album's list, then goes back and expects the AR
// screen again.
TEST(RecordManagerTest, TheAlbumButtonOpensTheAlbumWithTheSavedClips)
{
    RecordRig rig;
    rig.TapRecord();
    rig.Seconds(1.5);
    rig.TapRecord();
    rig.WaitForFinish();
    rig.Popup()->_inputField->SetText("first");
    rig.Tap(rig.Popup()->_saveButton->GetObject());
    rig.Frames(2);
    rig.Tap(rig.Screen()->_albumButton->GetObject());
    rig.Frames(2);
    auto* album = rig.ui->GetScreen<AlbumRecordScreen>();
    ASSERT_TRUE(album && album->IsShowing());
    EXPECT_FALSE(rig.Screen()->IsShowing());
    ASSERT_EQ(album->Items().size(), 1u);
    EXPECT_EQ(album->Items()[0]->_videoNameText->GetText(), "first");
    rig.Tap(album->_backButton->GetObject());
    rig.Frames(2);
    EXPECT_TRUE(rig.Screen()->IsShowing());
}

} // namespace
