/*
 * Plays the AR mode from entry to exit on a scripted phone: permission and camera refusals, the
 * fitted picture, dancing, choosing characters, the album and the way home. ARRig builds the home
 * scene with the AR part, and its Enter steps frames until RecordManager::Show has answered. From
 * there the tests mostly tap the screen's own buttons and read the outcome from objects,
 * preferences, log lines and recorded events. A log or event position taken before an action keeps
 * earlier entries out of the count. Knobs set how permission, camera and ads behave, and some
 * tests change them while the scene runs.
 */
#include "app/ar/ARRoot.h"
#include "app/ar/Character3DItem.h"
#include "app/ar/CharacterDance.h"
#include "app/ar/CharacterDanceController.h"
#include "app/ar/CharacterManager.h"
#include "app/ar/CharacterPanel.h"
#include "app/ar/ScalerButton.h"
#include "app/ar/ScreenAR.h"
#include "framework/AudioManager.h"
#include "app/record/AlbumRecordScreen.h"
#include "app/record/RecordManager.h"
#include "app/home/HomeScreen.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/platform/CameraPicture.h"
#include "engine/platform/ScriptedCameras.h"
#include "engine/platform/ScriptedPermissions.h"
#include "engine/render/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RawImage.h"
#include "tests/support/AppSceneRig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

using wp::test::AppSceneOptions;
using wp::test::AppSceneRig;

namespace {

// A camera that opens but never sends a picture (a driver that hangs), which the scripted phone
// cannot do.
class SilentPicture : public wp::CameraPicture {
public:
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    // Stays at 0, which means no picture has come yet; a successful entry is checked for a version
    // above 0.
    uint64_t Version() const override { return 0; }
    const uint8_t* Pixels() const override { return nullptr; }
    const std::string& DeviceName() const override { return _name; }
    bool IsPlaying() const override { return !stopped; }
    // Together with IsPlaying this makes the camera look healthy, so only the time limit can end
    // the wait for it.
    bool Failed() const override { return false; }
    void Stop() override { stopped = true; }
    int RotationAngle() const override { return 0; }
    bool IsVerticallyMirrored() const override { return false; }
    int FramesPerSecond() const override { return 30; }
    // Public, so a test can see that the camera was released.
    bool stopped { false };

private:
    // DeviceName returns a reference, so the name has to live as long as the picture.
    std::string _name { "Back Camera" };
};

class SilentCameras : public wp::CameraService {
public:
    // One device is listed, which gets the entry past the refusal for a phone without a camera.
    std::vector<wp::CameraDevice> Devices() override { return { { "Back Camera", false } }; }
    // Hands out the same picture for any name or request, so the test can look at the very object
    // the record manager was given.
    std::shared_ptr<wp::CameraPicture> Open(const std::string&, const wp::CameraRequest&) override { return picture; }
    std::shared_ptr<SilentPicture> picture { std::make_shared<SilentPicture>() };
};

// The home scene with the AR part as the app builds it, on the scripted phone (camera permission
// granted unless a test says otherwise), no interstitial fill so every ad completion runs at once.
class ARRig : public AppSceneRig {
public:
    RecordManager* record { nullptr };

    // Options is static because its result is needed to construct the base class, before this
    // object's own members exist.
    explicit ARRig(std::vector<std::pair<std::string, nlohmann::json>> knobs = {}, std::filesystem::path dataDir = {},
        std::shared_ptr<wp::CameraService> cameras = nullptr)
        : AppSceneRig(Options(std::move(knobs), std::move(dataDir), std::move(cameras)))
    {
        // The cast is unchecked. It holds because the build step in Options put a RecordManager
        // there, and that step has run by the time this body starts.
        record = static_cast<RecordManager*>(controller->GetRecordManager());
        Frames(1);
        SkipIntro();
        Frames(1);
    }

    static AppSceneOptions Options(std::vector<std::pair<std::string, nlohmann::json>> knobs, std::filesystem::path dataDir,
        std::shared_ptr<wp::CameraService> cameras)
    {
        AppSceneOptions o;
        o.dataDir = std::move(dataDir);
        o.knobs = { { "camera.permission", "granted" }, { "ads.interstitial.fill", false } };
        // The test's knobs are added after the defaults, so a later "camera.permission" of
        // "denied" overrides the granted one.
        for (auto& k : knobs)
            o.knobs.push_back(k);
        // The lambda outlives this function, so it takes its own share of the camera service
        // instead of a reference to the parameter.
        o.build = [cameras](AppSceneRig& rig) {
            auto& services = rig.rt.GetServices();
            // One permission object serves both the permission service and the scripted cameras,
            // so the two agree on whether access is granted.
            auto permissions = std::make_shared<wp::ScriptedPermissions>(rig.rt, *rig.knobs);
            services.Provide<wp::PermissionService>(permissions);
            services.Provide<wp::CameraService>(
                cameras ? cameras : std::make_shared<wp::ScriptedCameras>(rig.rt.GetTime(), *rig.knobs, permissions.get()));
            // Has to happen during the build, because the ARRig constructor reads the record
            // manager back from the controller.
            rig.controller->_recordManager = RecordManager::Build(rig.rt);
        };
        return o;
    }

    // Enters as the home screen does; the result once the record manager has answered.
    std::optional<bool> Enter(double maxSeconds = 10)
    {
        // Stays empty if no answer comes within maxSeconds, so a timeout is not mistaken for a
        // refusal, which is false.
        std::optional<bool> result;
        // The mode is set before the answer is known. After a refusal the tests expect it to be
        // back at None.
        controller->SetCurrentMode(GameMode::AR);
        record->Show([&result](bool ok) { result = ok; });
        RunUntil([&] { return result.has_value(); }, maxSeconds);
        return result;
    }

    ScreenAR* Screen() const { return record->GetScreenAR(); }
    CharacterManager* Characters() const { return record->_characterManager.Get(); }
    wp::Object* Root() const { return record->_container.Get(); }
    wp::Animator* AnimatorOf(const char* name) const { return Find(name)->GetComponent<wp::Animator>(); }
    // Gives an empty name when no character is current, so a comparison fails cleanly instead of
    // following a null pointer.
    std::string Shown() const
    {
        auto* current = Characters()->CurrentCharacter();
        return current ? current->GetObject()->Name() : "";
    }
    // Searches the panel's items by character type and gives null when none matches.
    Character3DItem* Item(CharacterType type) const
    {
        for (Character3DItem* item : Screen()->_characterPanel->Items())
            if (item->Content().CharacterType == type)
                return item;
        return nullptr;
    }
};

// A captured log line containing the text.
bool Logged(const std::string& text, int64_t since)
{
    // Matches any part of a line, so the message may carry details such as a device name around
    // the text.
    for (const auto& line : wp::Log::Since(since))
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(ARMode, RefusedPermissionReportsFalseAndLeavesNoARBehind)
{
    // The dialog is answered after 0.2 s, well within the 10 s Enter waits, so the result comes
    // from the answer and not from a timeout.
    ARRig rig({ { "camera.permission", "denied" }, { "camera.answer", "deny" }, { "camera.answer_delay", 0.2 } });
    const int64_t logs = wp::Log::Next();
    // Compared as an optional, so an entry that never answered would fail here too.
    EXPECT_EQ(rig.Enter(), std::optional<bool>(false));
    EXPECT_TRUE(wp::Log::Contains("User did not grant camera permissions", logs));
    EXPECT_FALSE(rig.Root()->ActiveSelf());
    EXPECT_FALSE(rig.Screen()->IsShowing());
    EXPECT_EQ(rig.controller->CurrentMode(), GameMode::None);
}

TEST(ARMode, NoCameraSwitchesTheModelOffBeforeRefusing)
{
    // The permission stays granted by default, so the empty device list is the only reason left to
    // refuse.
    ARRig rig({ { "camera.devices", nlohmann::json::array() } });
    const int64_t logs = wp::Log::Next();
    EXPECT_EQ(rig.Enter(), std::optional<bool>(false));
    EXPECT_TRUE(Logged("No camera device found", logs));
    EXPECT_FALSE(rig.Root()->ActiveSelf());
    EXPECT_FALSE(rig.Screen()->IsShowing());
    EXPECT_EQ(rig.controller->CurrentMode(), GameMode::None);
}

TEST(ARMode, ACameraThatSendsNothingIsGivenUpAfterThreeSeconds)
{
    auto cameras = std::make_shared<SilentCameras>();
    ARRig rig({}, {}, cameras);
    const int64_t logs = wp::Log::Next();
    std::optional<bool> result;
    // Calls Show directly, because Enter would run on until the answer and leave no moment to look
    // just before the limit.
    rig.record->Show([&result](bool ok) { result = ok; });
    rig.Seconds(2.9);
    EXPECT_FALSE(result.has_value()); // still waiting for the first picture
    // Brings the wait to 3.1 s, just past the limit of 3 s.
    rig.Seconds(0.2);
    EXPECT_EQ(result, std::optional<bool>(false));
    EXPECT_TRUE(Logged("sent no picture within 3 s", logs));
    // Giving up has to stop the camera as well, or it would go on running behind the home screen.
    EXPECT_TRUE(cameras->picture->stopped);
    EXPECT_FALSE(rig.Root()->ActiveSelf());
    EXPECT_FALSE(rig.Screen()->IsShowing());
}

TEST(ARMode, GrantedEntryShowsTheCameraPictureAndTheIdleCharacterAtItsPlace)
{
    ARRig rig;
    const int64_t since = rig.rt.Events().Next();
    EXPECT_EQ(rig.Enter(), std::optional<bool>(true));
    // Success came with a real picture.
    ASSERT_NE(rig.record->CameraTexture(), nullptr);
    EXPECT_GT(rig.record->CameraTexture()->Version(), 0u);
    EXPECT_EQ(rig.record->_previewImage->Texture(), rig.record->CameraTexture());
    EXPECT_TRUE(rig.Root()->ActiveSelf());
    EXPECT_TRUE(rig.Screen()->IsShowing());
    EXPECT_EQ(rig.controller->CurrentMode(), GameMode::AR);
    // AR draws the canvas as an overlay; leaving by the back button is checked to return it to
    // camera mode.
    EXPECT_EQ(rig.Find("Canvas")->GetComponent<wp::Canvas>()->RenderMode(), wp::CanvasRenderMode::Overlay);
    // The first entry, with nothing stored, shows Woodknocker 1.59 units in front, idle.
    EXPECT_EQ(rig.Shown(), "Woodknocker");
    wp::Object* shown = rig.Find("Woodknocker");
    EXPECT_TRUE(shown->ActiveInHierarchy());
    // Compared with the manager's own constant, so moving the entry place needs no change here.
    EXPECT_EQ(shown->GetTransform().localPosition, CharacterManager::kEntryPosition);
    EXPECT_FALSE(rig.Find("Rootstomp")->ActiveSelf());
    EXPECT_EQ(rig.Characters()->CurrentCharacter()->CurrentMovement()->GetState(), CharacterState::Idle);
    EXPECT_EQ(rig.AnimatorOf("Woodknocker")->CurrentState(), "Idle");
    // The last argument selects stop events, so this counts the background music being silenced on
    // entry.
    EXPECT_EQ(rig.Sounds("id", "BGM_knocker", since, "stop").size(), 1u); // the music makes way
}

TEST(ARMode, ThePictureIsFittedToItsRotationAndMirroringAndRefittedWhenTheyChange)
{
    ARRig rig({ { "camera.rotation", 90 }, { "camera.mirrored", true } });
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    wp::RawImage* picture = rig.record->_previewImage.Get();
    // A picture turned by 90 degrees is turned back by -90.
    EXPECT_FLOAT_EQ(picture->GetObject()->GetTransform().localEulerAngles.z, -90);
    EXPECT_EQ(picture->UvRect(), RecordManager::fixedRect);
    // Turned a quarter, the picture still covers the whole canvas.
    wp::Vec2 size = picture->GetObject()->GetTransform().sizeDelta;
    // The sizes are compared crosswise: after the quarter turn the picture's height lies along the
    // canvas width and its width along the canvas height. Half a unit is allowed for rounding.
    EXPECT_GE(size.y, wp::Canvas::kReferenceWidth - 0.5f);
    EXPECT_GE(size.x, wp::Canvas::kReferenceHeight - 0.5f);

    // Changed while the camera runs, so the fit has to be renewed during the frames and not just
    // once on entry.
    rig.knobs->Set("camera.rotation", 0);
    rig.knobs->Set("camera.mirrored", false);
    rig.Seconds(0.2);
    EXPECT_FLOAT_EQ(picture->GetObject()->GetTransform().localEulerAngles.z, 0);
    EXPECT_EQ(picture->UvRect(), RecordManager::defaultRect);
}

TEST(ARMode, DanceOnceAttackOnceFromTheScreenButtons)
{
    ARRig rig;
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    const int64_t since = rig.rt.Events().Next();
    // Each button is tapped twice. The second tap finds the character already in that state and
    // must neither restart the song nor fire the trigger again.
    rig.Tap(rig.Screen()->_danceButton->GetObject());
    rig.Tap(rig.Screen()->_danceButton->GetObject());
    EXPECT_EQ(rig.Sounds("id", "BGM_knocker", since).size(), 1u);
    EXPECT_EQ(rig.AnimatorOf("Woodknocker")->TriggerCount("Dance"), 1);
    EXPECT_EQ(rig.Clicks(since), 0); // neither plays the click
    rig.Tap(rig.Screen()->_attackButton->GetObject());
    rig.Tap(rig.Screen()->_attackButton->GetObject());
    EXPECT_EQ(rig.AnimatorOf("Woodknocker")->TriggerCount("Attack"), 1);
    // The attack ends the dance, so its song stops; the second attack tap adds no further stop.
    EXPECT_EQ(rig.Sounds("id", "BGM_knocker", since, "stop").size(), 1u);
}

TEST(ARMode, BackSilencesEachCharactersSongRestoresTheMusicAndStopsTheCamera)
{
    // Each character gets a rig of its own, so the sounds of one pass cannot reach the next.
    for (CharacterType type : { CharacterType::Woodknocker, CharacterType::Rootstomp, CharacterType::Finstep }) {
        ARRig rig;
        ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
        rig.Characters()->SetCharacterType(type);
        rig.Tap(rig.Screen()->_danceButton->GetObject());
        // Keeps its own reference to the picture, so its state can still be read after the record
        // manager has left AR.
        auto camera = rig.record->CameraTexture();
        ASSERT_TRUE(camera && camera->IsPlaying());
        // Taken after the dance has begun. Woodknocker dances to BGM_knocker, so an earlier mark
        // would count that start as the background music coming back.
        const int64_t since = rig.rt.Events().Next();
        rig.Tap(rig.Screen()->_backButton->GetObject());
        std::string song(ToString(CharacterDance::SongOf(type)));
        // At least one stop is asked for, as leaving may silence the same song more than once.
        EXPECT_GE(rig.Sounds("id", song, since, "stop").size(), 1u) << song;
        EXPECT_EQ(rig.Sounds("id", "BGM_knocker", since).size(), 1u); // the background music again
        EXPECT_TRUE(rig.ui->GetScreen<HomeScreen>()->IsShowing());
        EXPECT_FALSE(rig.Screen()->IsShowing());
        EXPECT_FALSE(rig.Root()->ActiveSelf());
        EXPECT_FALSE(camera->IsPlaying()); // stopped on leaving
        EXPECT_EQ(rig.controller->CurrentMode(), GameMode::None);
        EXPECT_EQ(rig.Find("Canvas")->GetComponent<wp::Canvas>()->RenderMode(), wp::CanvasRenderMode::Camera);
    }
}

TEST(ARMode, TheAlbumAndBackKeepTheCameraRunning)
{
    ARRig rig;
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    rig.Tap(rig.Screen()->_danceButton->GetObject());
    const int64_t since = rig.rt.Events().Next();
    rig.Tap(rig.Screen()->_albumButton->GetObject());
    EXPECT_EQ(rig.Clicks(since), 1);
    EXPECT_EQ(rig.Haptics(since), 1);
    // Opening the album ends the dance, so the character is idle on the way back.
    EXPECT_EQ(rig.Characters()->CurrentCharacter()->CurrentMovement()->GetState(), CharacterState::Idle);
    auto* album = rig.ui->GetScreen<AlbumRecordScreen>();
    ASSERT_NE(album, nullptr);
    EXPECT_TRUE(album->IsShowing());
    EXPECT_FALSE(rig.Screen()->IsShowing());
    // The camera and the AR root stay for the way back.
    auto camera = rig.record->CameraTexture();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->IsPlaying());
    EXPECT_TRUE(rig.Root()->ActiveSelf());
    rig.Tap(album->_backButton->GetObject());
    EXPECT_TRUE(rig.Screen()->IsShowing());
    EXPECT_FALSE(album->IsShowing());
    // The same picture object as before, which shows that the camera was kept and not opened anew.
    EXPECT_EQ(rig.record->CameraTexture(), camera);
    EXPECT_TRUE(camera->IsPlaying());
}

// The dance songs only the AR mode plays are in memory only while their character is shown: the
// shown one's decodes in the background as it appears and goes when another is chosen or AR is
// left; behind the album (AR root and camera kept for the way back) it stays.
TEST(ARMode, OnlyTheShownCharactersDanceSongIsInMemoryAndOnlyInAR)
{
    ARRig rig;
    auto* audio = AudioManager::Find();
    ASSERT_NE(audio, nullptr);
    // Lists the loaded songs in a fixed order, so the result can be compared with a plain list of
    // names. BGM_knocker is left out because it is loaded all the time.
    auto loaded = [&] {
        std::vector<std::string> names;
        for (ESound song : { ESound::rootstomp_dance, ESound::FINSTEP_SONG })
            if (audio->IsSoundClipLoaded(song))
                names.emplace_back(ToString(song));
        return names;
    };
    using Names = std::vector<std::string>;
    // Decoding runs in the background, so the list is read only once the dispatcher has nothing
    // pending, for at most 5 s.
    auto settle = [&] { return rig.RunUntil([&] { return rig.rt.Dispatcher().PendingWork() == 0; }, 5); };
    // Choosing a character outside AR stores the choice but must not load its song.
    rig.Characters()->SetCharacterType(CharacterType::Rootstomp);
    EXPECT_EQ(loaded(), Names {}) << "before AR";

    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    ASSERT_TRUE(settle());
    EXPECT_EQ(loaded(), Names { "rootstomp_dance" });
    int64_t since = rig.rt.Events().Next();
    rig.Tap(rig.Screen()->_danceButton->GetObject());
    EXPECT_EQ(rig.Sounds("id", "rootstomp_dance", since, "play").size(), 1u);

    // Chosen and danced in the same frame: the song starts at once.
    since = rig.rt.Events().Next();
    rig.Characters()->SetCharacterType(CharacterType::Finstep);
    rig.Characters()->PlayAnimation(CharacterState::Dance);
    // Checked without settling first: the dance cannot wait for the background decode that the
    // choice has just started.
    EXPECT_EQ(rig.Sounds("id", "FINSTEP_SONG", since, "play").size(), 1u);
    EXPECT_EQ(loaded(), Names { "FINSTEP_SONG" });
    // Checked again after the background work has ended, as a late decode must not change which
    // song is held.
    ASSERT_TRUE(settle());
    EXPECT_EQ(loaded(), Names { "FINSTEP_SONG" });

    rig.Characters()->SetCharacterType(CharacterType::Woodknocker);
    EXPECT_EQ(loaded(), Names {}) << "Woodknocker dances to the background music, loaded all along";
    EXPECT_TRUE(audio->IsSoundClipLoaded(ESound::BGM_knocker));
    rig.Characters()->SetCharacterType(CharacterType::Rootstomp);
    ASSERT_TRUE(settle());

    rig.Tap(rig.Screen()->_albumButton->GetObject());
    ASSERT_FALSE(rig.Screen()->IsShowing());
    EXPECT_EQ(loaded(), Names { "rootstomp_dance" }) << "behind the album, ready for the way back";

    rig.Tap(rig.ui->GetScreen<AlbumRecordScreen>()->_backButton->GetObject());
    ASSERT_TRUE(rig.Screen()->IsShowing());
    const int64_t mark = wp::Log::Next();
    rig.Screen()->OnBackButtonClicked();
    ASSERT_TRUE(rig.ui->GetScreen<HomeScreen>()->IsShowing());
    EXPECT_EQ(loaded(), Names {}) << "at home";
    // The log must not hold the complaint about a song played before its mode loaded it, so
    // silencing everything on the way out does not touch an unloaded one.
    EXPECT_FALSE(Logged("is played while that mode has not loaded it", mark));
    EXPECT_TRUE(audio->IsSoundClipLoaded(ESound::click)) << "the app's own sounds stay";
}

TEST(ARMode, TheChosenCharacterIsStoredAndShownAgainAfterARestart)
{
    // Declared outside the inner block, so the folder outlives the first rig and the second one
    // finds its preferences.
    wp::test::TempDir data("wp-ar");
    {
        ARRig rig({}, data.path);
        ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
        // The panel opens with its toggle; the Finstep icon goes through "change_character".
        rig.Tap(rig.Screen()->_characterPanel->_scalerButton->_showButton->GetObject());
        // Lets the slide finish, so the icon is at its final place when it is tapped.
        rig.Seconds(0.6);
        Character3DItem* finstep = rig.Item(CharacterType::Finstep);
        ASSERT_NE(finstep, nullptr);
        rig.Tap(finstep->_selectButton->GetObject());
        EXPECT_EQ(rig.Shown(), "Finstep");
        EXPECT_TRUE(finstep->_selectGo->ActiveSelf());
        EXPECT_FALSE(rig.Item(CharacterType::Woodknocker)->_selectGo->ActiveSelf());
        EXPECT_EQ(rig.rt.Prefs().GetInt("ARCharacterType", -1), 2);
        EXPECT_FALSE(rig.Find("Woodknocker")->ActiveSelf());
        // Ends the first run before a second rig opens the same folder.
        rig.rt.Quit();
    }
    ARRig again({}, data.path);
    // Read before entering AR: the stored choice is taken up while the scene is built.
    EXPECT_EQ(again.Shown(), "Finstep");
    ASSERT_EQ(again.Enter(), std::optional<bool>(true));
    EXPECT_TRUE(again.Item(CharacterType::Finstep)->_selectGo->ActiveSelf());
    EXPECT_FALSE(again.Item(CharacterType::Woodknocker)->_selectGo->ActiveSelf());
}

TEST(ARMode, AStoredCharacterThatDoesNotExistFallsBackToWoodknockerAndIsRewritten)
{
    wp::test::TempDir data("wp-ar");
    {
        ARRig rig({}, data.path);
        // Written straight to the preferences, because SetCharacterType would not store a
        // character that does not exist.
        rig.rt.Prefs().SetInt("ARCharacterType", 7);
        rig.rt.Prefs().Save();
        rig.rt.Quit();
    }
    // Taken before the rig is built, as the message is logged during its start-up.
    const int64_t logs = wp::Log::Next();
    ARRig again({}, data.path);
    EXPECT_EQ(again.Shown(), "Woodknocker");
    EXPECT_TRUE(Logged("Stored AR character 7 does not exist", logs));
    EXPECT_EQ(again.rt.Prefs().GetInt("ARCharacterType", -1), 0);
    // Only existing characters are ever stored.
    again.Characters()->SetCharacterType(static_cast<CharacterType>(5));
    EXPECT_EQ(again.rt.Prefs().GetInt("ARCharacterType", -1), 0);
    EXPECT_EQ(again.Shown(), "Woodknocker");
}

TEST(ARMode, SwitchingKeepsThePlaceAndReEnteringPutsTheCharacterBack)
{
    ARRig rig;
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    wp::Object* woodknocker = rig.Find("Woodknocker");
    // Moved by hand to a place that differs from the entry position, so keeping it and resetting
    // it can be told apart.
    woodknocker->GetTransform().localPosition = { 0.3f, 0, 2.2f };
    rig.Characters()->SetCharacterType(CharacterType::Rootstomp);
    EXPECT_EQ(rig.Find("Rootstomp")->GetTransform().localPosition, (wp::Vec3 { 0.3f, 0, 2.2f }));
    EXPECT_EQ(rig.AnimatorOf("Rootstomp")->CurrentState(), "Idle");
    rig.Tap(rig.Screen()->_backButton->GetObject());
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    // The place taken over from Woodknocker lasts only until the next entry.
    EXPECT_EQ(rig.Find("Rootstomp")->GetTransform().localPosition, CharacterManager::kEntryPosition);
}

TEST(ARMode, AChoiceWithoutACharacterIsStoredButTheShownOneStays)
{
    ARRig rig;
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    rig.Characters()->_contents.pop_back(); // Finstep missing from the AR root
    const int64_t logs = wp::Log::Next();
    rig.Characters()->SetCharacterType(CharacterType::Finstep);
    EXPECT_TRUE(wp::Log::Contains("Character not found", logs));
    // Finstep is a real character type, so its number 2 is stored although nothing can be shown
    // for it. A number outside the known types, such as 5, is not stored at all.
    EXPECT_EQ(rig.rt.Prefs().GetInt("ARCharacterType", -1), 2);
    EXPECT_EQ(rig.Shown(), "Woodknocker");
}

TEST(ARMode, ThePanelSlidesInAndOutAndResetsOutOfSight)
{
    ARRig rig;
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    ScalerButton* scaler = rig.Screen()->_characterPanel->_scalerButton.Get();
    int shows = 0, hides = 0;
    // The connections are held for the whole test next to the counters that their listeners write
    // to.
    wp::Connection counting[] = { scaler->onShow.AddListener([&] { ++shows; }), scaler->onHide.AddListener([&] { ++hides; }) };
    auto x = [&] { return scaler->_rectButton->GetTransform().anchoredPosition.x; };
    EXPECT_FLOAT_EQ(x(), ScalerButton::kHiddenX);

    rig.Tap(scaler->_showButton->GetObject());
    // onShow fires twice for one opening, so whatever listens to it has to cope with being called
    // again.
    EXPECT_EQ(shows, 1); // at the start of the slide...
    rig.Seconds(0.6);
    EXPECT_EQ(shows, 2); // ...and at its end
    EXPECT_FLOAT_EQ(x(), ScalerButton::kShownX);
    EXPECT_EQ(scaler->_rectButton->GetTransform().sizeDelta, scaler->_extendSizeDelta);
    // Open, the tray keeps a margin from the screen's right edge, under its round button.
    const wp::Rect tray = wp::RectTransformUtility::CanvasRect(*scaler->_rectButton.Get());
    const wp::Rect button = wp::RectTransformUtility::CanvasRect(*scaler->_showButton->GetObject());
    // The right edge may reach 1056 at most, which leaves 24 units of the 1080 wide canvas free.
    EXPECT_LE(tray.x + tray.w, 1080 - 24);
    EXPECT_NEAR(tray.x + tray.w / 2, button.x + button.w / 2, 2);

    rig.Tap(scaler->_showButton->GetObject());
    rig.Seconds(0.2);
    // Unlike onShow, onHide stays silent when the slide begins and fires once at its end.
    EXPECT_EQ(hides, 0);
    rig.Seconds(0.4);
    EXPECT_EQ(hides, 1);
    EXPECT_FLOAT_EQ(x(), ScalerButton::kHiddenX);

    // Reset while open: out of sight at once, at the small size.
    rig.Tap(scaler->_showButton->GetObject());
    // Stops partway through the slide in, which takes up to 0.6 s, so Hide has a running slide to
    // cut off.
    rig.Seconds(0.2);
    scaler->Hide();
    EXPECT_FALSE(scaler->IsShowing());
    EXPECT_FLOAT_EQ(x(), ScalerButton::kHiddenX);
    EXPECT_EQ(scaler->_rectButton->GetTransform().sizeDelta, scaler->_defaultSizeDelta);
    // Long enough for the slide to have finished if it were still running, which would bring the
    // panel back into sight.
    rig.Seconds(0.6);
    EXPECT_FLOAT_EQ(x(), ScalerButton::kHiddenX); // the slide in was stopped
}

TEST(ARMode, ThePanelGoneInTheFrameItsSlideEndsSaysNothingMore)
{
    ARRig rig;
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    ScalerButton* scaler = rig.Screen()->_characterPanel->_scalerButton.Get();
    int shows = 0;
    wp::Connection counting = scaler->onShow.AddListener([&] { ++shows; });
    rig.Tap(scaler->_showButton->GetObject());
    ASSERT_EQ(shows, 1);
    // The object is freed in the course of the next frame, not in this call, so the slide can
    // still reach its end in that same frame.
    rig.rt.Destroy(scaler->GetObject());
    rig.rt.Step(1.0); // the slide ends in the frame that frees the panel
    rig.Frames(2);
    // An undisturbed opening would have brought the count to 2, as the slide's end fires onShow
    // again.
    EXPECT_EQ(shows, 1);
}

// The AR views are gone (the scene is torn down) while one of their interstitials is up, or
// while the camera dialog is open: the late answer reaches nothing of them.
TEST(ARMode, AnAnswerThatComesAfterTheARViewsAreGoneChangesNothing)
{
    // destroy looks up the object inside the rig it is given, since each case builds a new rig
    // with objects of its own.
    struct Case {
        const char* what;
        std::function<wp::Object*(ARRig&)> destroy;
    };
    const Case cases[] = {
        { "the chosen item", [](ARRig& rig) { return rig.Item(CharacterType::Finstep)->GetObject(); } },
        { "the panel", [](ARRig& rig) { return rig.Screen()->_characterPanel->GetObject(); } },
    };
    // Overrides the rig's default of no fill, so a tap really opens an ad and its completion has
    // to wait.
    const std::vector<std::pair<std::string, nlohmann::json>> withInterstitials { { "ads.interstitial.fill", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ARRig rig(withInterstitials);
        ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
        // Without a loaded interstitial the tap would complete at once and leave no gap in which
        // to destroy the view.
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInterstitialReady(rig.adsManager->settings.InterstitialAdUnitId); }));
        // The home screen hides the MREC before it opens AR; entered directly, the MREC the ads
        // showed meanwhile would lie over the tray.
        rig.adsManager->HideMRECs();
        rig.Tap(rig.Screen()->_characterPanel->_scalerButton->_showButton->GetObject());
        rig.Seconds(0.6);
        // Read before the tap, as the value that must still be stored after the ad has closed.
        const int stored = rig.rt.Prefs().GetInt("ARCharacterType", -1);
        rig.Tap(rig.Item(CharacterType::Finstep)->_selectButton->GetObject());
        // The view goes while the ad is up. Closing the ad then delivers the completion that would
        // have changed the character.
        rig.rt.Destroy(c.destroy(rig));
        ASSERT_TRUE(rig.CloseFullScreenAd(LocalAdService::InterstitialViewName));
        rig.Seconds(1);
        EXPECT_EQ(rig.Shown(), "Woodknocker");
        EXPECT_EQ(rig.rt.Prefs().GetInt("ARCharacterType", -1), stored);
    }
    {
        SCOPED_TRACE("back");
        ARRig rig(withInterstitials);
        ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.ads->IsInterstitialReady(rig.adsManager->settings.InterstitialAdUnitId); }));
        // The state before the back button is tapped; a late answer must not bring the home screen
        // up after the AR screen has gone.
        const bool homeShown = rig.ui->GetScreen<HomeScreen>()->IsShowing();
        rig.Tap(rig.Screen()->_backButton->GetObject());
        rig.rt.Destroy(rig.Screen()->GetObject());
        ASSERT_TRUE(rig.CloseFullScreenAd(LocalAdService::InterstitialViewName));
        rig.Seconds(1);
        EXPECT_EQ(rig.ui->GetScreen<HomeScreen>()->IsShowing(), homeShown);
        EXPECT_TRUE(rig.Root()->ActiveSelf()) << "AR mode was not left by a dead screen";
    }
    {
        SCOPED_TRACE("the camera dialog");
        // With "none" the dialog stays open unanswered, which holds the entry between the question
        // and its answer.
        ARRig rig(std::vector<std::pair<std::string, nlohmann::json>> { { "camera.permission", "denied" }, { "camera.answer", "none" } });
        std::optional<bool> entered;
        rig.controller->SetCurrentMode(GameMode::AR);
        rig.record->Show([&entered](bool ok) { entered = ok; });
        rig.Frames(2);
        // Makes sure the dialog is really open, as the rest proves nothing if the entry has
        // already been decided.
        ASSERT_EQ(rig.rt.Events().OfKind("permission_dialog").size(), 1u);
        const int64_t logs = wp::Log::Next();
        rig.rt.Destroy(rig.record->GetObject());
        // Gives the destruction a frame to take effect before the answer arrives.
        rig.Frames(1);
        rig.knobs->Set("camera.permission", "granted"); // answered from the settings page
        rig.Frames(3);
        // The callback must stay uncalled, even though the permission was granted in the end.
        EXPECT_FALSE(entered.has_value());
        EXPECT_FALSE(wp::Log::Contains("camera", logs));
    }
}

TEST(ARMode, TheJoystickOnTheScreenWalksTheCharacter)
{
    ARRig rig;
    ASSERT_EQ(rig.Enter(), std::optional<bool>(true));
    wp::Object* stick = rig.Screen()->_joyStick->GetObject();
    wp::Object* shown = rig.Find("Woodknocker");
    wp::Vec3 start = shown->GetTransform().localPosition;
    // Pressed at the middle of the stick first, so the move that follows is a drag from the centre
    // to its right edge.
    rig.Press(stick, 0.5f);
    rig.MoveTo(stick, 1.0f); // full right
    rig.Seconds(0.5);
    // Only a lower bound is checked, so the walking speed can be tuned without touching the test.
    EXPECT_GT(shown->GetTransform().localPosition.x, start.x + 0.2f);
    EXPECT_EQ(rig.Characters()->CurrentCharacter()->CurrentMovement()->GetState(), CharacterState::Run);
    rig.Release();
    rig.Frames(2);
    // Letting go is enough to end the run; two frames are allowed for the release to reach the
    // character.
    EXPECT_EQ(rig.Characters()->CurrentCharacter()->CurrentMovement()->GetState(), CharacterState::Idle);
}
