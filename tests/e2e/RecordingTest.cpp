#include "tests/support/AppProcess.h"
#include "tests/support/Ffprobe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using nlohmann::json;
using wp::test::AppProcess;

namespace {

namespace fs = std::filesystem;

// No ad fill, so every interstitial completion runs at once; the camera is allowed.
std::vector<std::string> Args()
{
    return { "--set", "LoadingDuration=0", "--knob", "camera.permission=granted", "--knob", "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob", "ads.app_open.fill=false",
        "--knob", "ads.app_open.fill=false" };
}

// From the start through the intro into the AR mode, as a person goes.
void EnterAR(AppProcess& app)
{
    app.PassIntro();
    ASSERT_TRUE(app.Showing("screens", "HomeScreen"));
    app.Tap("//HomeScreen//_arButton");
    for (int i = 0; i < 20 && !app.Showing("screens", "ScreenAR"); ++i)
        app.Advance(0.5);
    ASSERT_TRUE(app.Showing("screens", "ScreenAR"));
}

std::vector<fs::path> Recordings(const fs::path& dir)
{
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("recording_", 0) == 0)
            found.push_back(e.path());
    return found;
}

json StoredList(AppProcess& app)
{
    const json prefs = app.Send({ { "cmd", "prefs" } })["prefs"];
    if (!prefs.contains("RecordData"))
        return json::object();
    return json::parse(prefs["RecordData"]["value"].get<std::string>(), nullptr, false);
}

// Killed 5 s into a recording: the fragments written so far play, and the next start lists the
// clip in the album under the default name.
TEST(RecordingTest, AClipCutByAKillPlaysAndIsInTheAlbumAfterTheRestart)
{
    const fs::path data = AppProcess::NewDataDir();
    fs::path clip;
    {
        AppProcess app(Args(), data);
        app.KeepData();
        EnterAR(app);
        app.Tap("//ScreenAR//_danceButton");
        app.Advance(0.5);
        app.Tap("//ScreenAR//_recordButton");
        app.Advance(5);
        auto clips = Recordings(data);
        ASSERT_EQ(clips.size(), 1u);
        clip = clips[0];
        // The encoder is a real thread a few frames behind the virtual clock: give it the moment
        // it needs to reach the 4 s fragment, as a phone would have had, then kill.
        for (int i = 0; i < 600 && wp::test::Probe(clip).duration < 4.0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(app.Kill(), 128 + 9);
    }
    auto cut = wp::test::Probe(clip);
    ASSERT_TRUE(cut.readable);
    EXPECT_GE(cut.duration, 4.0);
    // The dance song plays up to the last fragment.
    ASSERT_EQ(cut.audioStreams, 1);
    EXPECT_GE(cut.audioDuration, 4.0 - 0.1);
    const std::vector<float> song = wp::test::DecodeSound(clip);
    EXPECT_GT(wp::test::Peak(song, 48000 * 3, 48000 * 4), 0.02f);

    AppProcess again(Args(), data);
    EnterAR(again);
    again.Send({ { "cmd", "settle" }, { "timeout", 10 } });
    const json stored = StoredList(again);
    ASSERT_TRUE(stored.contains("Records"));
    ASSERT_EQ(stored["Records"].size(), 1u);
    EXPECT_EQ(stored["Records"][0]["Path"], clip.string());
    const std::string name = stored["Records"][0]["Name"];
    EXPECT_EQ(name.substr(0, 8), "Record 0");
    again.Tap("//ScreenAR//_albumButton");
    again.Send({ { "cmd", "settle" }, { "timeout", 10 } });
    json item = again.Find("//AlbumRecordScreen//_recordVideoItemTemplate (0)//_videoNameText");
    ASSERT_TRUE(item.value("found", false));
    EXPECT_EQ(item["text"], name);
    again.Quit();
    fs::remove_all(data);
}

// The clip has the sound the person heard: with the sound switch off the dance is silent in the
// clip too, the track still there and as long as the picture.
TEST(RecordingTest, WithTheSoundSwitchOffTheClipHasASilentTrack)
{
    const fs::path data = AppProcess::NewDataDir();
    AppProcess app(Args(), data);
    EnterAR(app);
    app.Tap("//ScreenAR//_albumButton");
    app.Advance(1);
    app.Tap("//AlbumRecordScreen//_settingButton");
    app.Advance(1);
    app.Tap("//SettingsPopup//_soundButton");
    app.Tap("//SettingsPopup//_closeButton");
    app.Advance(1);
    app.Tap("//AlbumRecordScreen//_backButton");
    app.Advance(1);
    ASSERT_TRUE(app.Showing("screens", "ScreenAR"));
    app.Tap("//ScreenAR//_danceButton");
    app.Advance(0.5);
    app.Tap("//ScreenAR//_recordButton");
    app.Advance(2);
    app.Tap("//ScreenAR//_recordButton");
    app.Send({ { "cmd", "settle" }, { "timeout", 20 } });
    app.Advance(0.2);
    ASSERT_TRUE(app.Showing("popups", "RecordPopup"));
    auto clips = Recordings(data);
    ASSERT_EQ(clips.size(), 1u);
    auto probed = wp::test::Probe(clips[0]);
    ASSERT_EQ(probed.audioStreams, 1);
    EXPECT_NEAR(probed.audioDuration, probed.duration, 0.04);
    EXPECT_LT(wp::test::Peak(wp::test::DecodeSound(clips[0])), 1e-3f);
    bool mutedDance = false;
    for (const json& e : app.Events("sound"))
        mutedDance = mutedDance || (e["action"] == "play" && e["id"] == "BGM_knocker" && e["muted"] == true);
    EXPECT_TRUE(mutedDance) << "the dance played, muted";
    app.Quit();
    fs::remove_all(data);
}

// A saved clip survives the restart with its name; the gallery's refusal shows no note, its
// acceptance puts the copy in the headless gallery folder.
TEST(RecordingTest, SavedClipsAreListedAfterARestartAndGoToTheGallery)
{
    const fs::path data = AppProcess::NewDataDir();
    {
        AppProcess app(Args(), data);
        app.KeepData();
        EnterAR(app);
        app.Tap("//ScreenAR//_danceButton");
        app.Advance(0.5);
        app.Tap("//ScreenAR//_recordButton");
        app.Advance(2);
        app.Tap("//ScreenAR//_recordButton");
        app.Send({ { "cmd", "settle" }, { "timeout", 20 } });
        app.Advance(0.2);
        ASSERT_TRUE(app.Showing("popups", "RecordPopup"));
        app.Send({ { "cmd", "type" }, { "path", "//RecordPopup//_inputField" }, { "text", "my/clip" } });
        app.Tap("//RecordPopup//_saveButton");
        app.Advance(0.5);
        ASSERT_EQ(app.Quit(), 0);
    }
    AppProcess again(Args(), data);
    EnterAR(again);
    again.Tap("//ScreenAR//_albumButton");
    again.Send({ { "cmd", "settle" }, { "timeout", 10 } });
    EXPECT_EQ(again.Find("//AlbumRecordScreen//_recordVideoItemTemplate (0)//_videoNameText")["text"], "my/clip");

    again.Send({ { "cmd", "set" }, { "key", "gallery.result" }, { "value", "error" } });
    again.Tap("//AlbumRecordScreen//_recordVideoItemTemplate (0)//_downloadButton");
    again.Send({ { "cmd", "settle" }, { "timeout", 10 } });
    again.Send({ { "cmd", "set" }, { "key", "gallery.result" }, { "value", "ok" } });
    again.Tap("//AlbumRecordScreen//_recordVideoItemTemplate (0)//_downloadButton");
    again.Send({ { "cmd", "settle" }, { "timeout", 10 } });
    auto saves = again.Events("gallery");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0]["ok"], false);
    EXPECT_EQ(saves[1]["ok"], true);
    EXPECT_EQ(saves[1]["album"], "ZuZivuDevezu");
    EXPECT_EQ(saves[1]["file"], "myclip.mp4");
    const json files = again.Send({ { "cmd", "files" }, { "path", "gallery/ZuZivuDevezu" } });
    ASSERT_EQ(files["files"].size(), 1u);

    // The copy keeps the song: a sound track as long as the picture, not silent.
    const fs::path copy = data / "gallery" / "ZuZivuDevezu" / "myclip.mp4";
    auto probed = wp::test::Probe(copy);
    ASSERT_EQ(probed.audioStreams, 1);
    EXPECT_EQ(probed.audioCodec, "aac");
    EXPECT_EQ(probed.audioSampleRate, 48000);
    EXPECT_EQ(probed.audioChannels, 2);
    EXPECT_NEAR(probed.audioDuration, probed.duration, 0.04);
    EXPECT_GT(probed.duration, 1.9);
    EXPECT_GT(wp::test::Peak(wp::test::DecodeSound(copy)), 0.02f);

    // "Show" in the saved note opens the file manager at the copy (once the note has grown).
    again.Advance(0.6);
    ASSERT_TRUE(again.Find("//AlbumRecordScreen//_showButton").value("visible", false));
    EXPECT_NE(again.Tap("//AlbumRecordScreen//_showButton")["hit"], nullptr);
    auto opened = again.Events("open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]["target"].get<std::string>()).filename(), "myclip.mp4");
    EXPECT_TRUE(fs::exists(opened[0]["target"].get<std::string>()));
    again.Advance(2);
    EXPECT_FALSE(again.Find("//AlbumRecordScreen//_showButton").value("active", true)) << "gone with the note";
    again.Quit();
    fs::remove_all(data);
}

} // namespace
