/*
 * Drives the audio manager through simulated frames and checks the channels, log lines, sound
 * events and mixed samples that come out. The fixture writes real tone files into a content folder
 * of its own, gives the runtime a mixer, and then steps the two in lockstep, keeping the loudest
 * sample of the last block as proof of what was heard. The manager reads its clips in its first
 * frame, so files, tables, clip lists and early mute settings have to be in place before that
 * frame runs. Most checks take a mark from the log or the event list first and count only what is
 * added after it.
 */
#include "framework/AudioHelper.h"
#include "framework/AudioManager.h"
#include "framework/FriendlyGUID.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using namespace wp;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60;
// The division has to leave no remainder. A rate that 60 does not divide would make the mixer fall
// slightly behind the runtime's clock with each frame, and the timing tests compare the two.
constexpr int kFrameSamples = AudioMixer::SampleRate / 60; // 800 mixer frames per app frame

// WAV fields are little-endian, so the low byte goes out first whatever the host's byte order:
// 48000 is 0xBB80 and is written as 80 BB.
void Put16(std::ofstream& out, uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& out, uint32_t v)
{
    // The low half comes first for the same reason, which makes the four bytes run from least to
    // most significant.
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// A 16-bit mono PCM WAV of a 440 Hz tone at amplitude 0.5.
void WriteTone(const fs::path& file, double seconds)
{
    const int rate = 48000;
    // Rounding rather than truncating keeps the count exact when the product lands just under a
    // whole number: 0.1 s gives 4800 frames, not 4799.
    const auto frames = static_cast<uint32_t>(std::llround(seconds * rate));
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts the bytes after this field: 36 of remaining header plus two per frame.
    // A 0.1 s tone has 4800 frames, so 9600 data bytes and a size of 9636.
    Put32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // Length of the format block that follows, up to the "data" tag. It must match the six fields
    // written below: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, rate);
    // Bytes per second: one channel of two bytes per frame.
    Put32(out, rate * 2);
    // Bytes per frame, then bits per sample. Both have to agree with the 16-bit mono samples
    // written in the loop.
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, frames * 2);
    // The phase is computed in double, so the unsigned index cannot overflow in the product. The
    // peak is about 16383 of 32767, which is why the tests take a block louder than 0.4 as proof
    // that a tone is sounding at full volume.
    for (uint32_t i = 0; i < frames; ++i)
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 440 * i / rate)))));
}

// Builds a clip straight from samples, two values per frame, with no file behind it. The list
// tests only ask whether a clip is found by its name, so a constant level is enough.
std::shared_ptr<const AudioClip> MemoryClip(const std::string& name, double seconds = 0.1)
{
    return std::make_shared<AudioClip>(name, std::vector<float>(static_cast<size_t>(seconds * kAudioSampleRate) * 2, 0.25f));
}

// Counts lines whose whole text equals the given one, from the mark on. A mark is the value of
// Log::Next() taken before the action, so earlier lines do not count.
int CountLines(int64_t since, const std::string& text)
{
    int n = 0;
    for (auto& l : Log::Since(since))
        n += l.text == text;
    return n;
}

// Used next to CountLines to show that the expected message was the only error, or that there was
// none.
int CountErrors(int64_t since)
{
    int n = 0;
    for (auto& l : Log::Since(since))
        n += l.level == LogLevel::Error;
    return n;
}

// An event without its sequence number and kind, for comparison with expected fields.
nlohmann::json Fields(nlohmann::json e)
{
    // The event was taken by value, so erasing here leaves the caller's copy whole.
    e.erase("n");
    e.erase("kind");
    return e;
}

// Both texts are compared in full, so a change of wording in the manager has to be repeated here.
const std::string kMaxSound = "Maximum sound channels reached. Please decrease the number of sound channels.";
const std::string kMaxMusic = "Maximum music channels reached. Please decrease the number of music channels.";

// The content folder of a run: sounds/<id>.wav for the ids below; every other id has no file.
class AudioManagerTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so it only has to fill the folder and
    // wire up the runtime. No manager is made here; a test can still add files, a settings table
    // or lists before it calls CreateManager.
    AudioManagerTest()
    {
        Log::SetConsoleEnabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep runs that go on at the same time out of each
        // other's folders.
        std::string name = "wp-audio-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_'); // parameterised names hold slashes
        dir = fs::temp_directory_path() / name;
        // A folder left by a run that was cut short could hold files that this test expects to be
        // absent.
        fs::remove_all(dir);
        fs::create_directories(dir / "sounds");
        // The lengths matter to the tests: a click ends after about 6 frames, a message after 12,
        // the ringtone after 120 and the music after 60.
        WriteTone(dir / "sounds" / "click.wav", 0.1);
        WriteTone(dir / "sounds" / "message.wav", 0.2);
        WriteTone(dir / "sounds" / "Old_phone_ringtone.wav", 2.0);
        WriteTone(dir / "sounds" / "BGM_knocker.wav", 1.0);
        rt.GetPaths().contentPath = dir;
        // The mixer is shared: the runtime's services hold it for the manager, and the fixture
        // keeps its own pointer to pull blocks from it.
        rt.GetServices().Provide<AudioMixer>(mixer);
    }

    ~AudioManagerTest() override { fs::remove_all(dir); }

    // Only adds the component; it has not had a frame yet when this returns. Tests that need it
    // ready call RunFrames(1) next, and those that set lists or mute switches at start do so in
    // between.
    AudioManager* CreateManager()
    {
        manager = rt.CreateObject("AudioManager")->AddComponent<AudioManager>();
        return manager;
    }

    // Like the headless backend: a runtime frame, then the mixer by the frame's real time. The
    // mixed block is kept so tests can tell what was heard.
    void RunFrames(int n)
    {
        // One value per channel for each mixer frame. The same buffer is reused for all n frames.
        std::vector<float> block(static_cast<size_t>(kFrameSamples) * AudioMixer::Channels);
        for (int i = 0; i < n; ++i) {
            rt.Step(kFrame);
            mixer->Mix(block.data(), kFrameSamples);
            // Reset for each frame, so after RunFrames(30) the peak describes the thirtieth block
            // alone. A test that wants to know whether anything was heard along the way has to
            // step one frame at a time.
            peak = 0;
            for (float v : block)
                peak = std::max(peak, std::abs(v));
        }
    }

    // Rounds to whole frames, since the division may come out just below one: 0.5 s is 30 frames,
    // and truncation could give 29.
    void Run(double seconds) { RunFrames(static_cast<int>(std::lround(seconds / kFrame))); }

    // Without a mark it returns the sound events from the start; with one, only those added since.
    std::vector<nlohmann::json> SoundEvents(int64_t since = 0) { return rt.Events().OfKind("sound", since); }

    fs::path dir;
    Runtime rt;
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
    // Belongs to its runtime object, so the fixture does not delete it. Null until CreateManager
    // is called.
    AudioManager* manager { nullptr };
    float peak { 0 }; // loudest sample of the last mixed frame
};

// ---- clips

TEST_F(AudioManagerTest, ClipsComeFromTheContentFolderPreferringOggAndSharedBetweenMusicAndSound)
{
    // The decoder looks at the bytes, so a WAV stored under .ogg tells which file was taken.
    WriteTone(dir / "sounds" / "end_call.ogg", 0.25);
    // The two files differ in length, so the clip length checked below tells them apart: 0.25 s is
    // the .ogg and 0.5 s would be the .wav.
    WriteTone(dir / "sounds" / "end_call.wav", 0.5);
    CreateManager();
    RunFrames(1);

    auto* endCall = manager->PlaySound(ESound::end_call);
    ASSERT_TRUE(endCall->IsPlay);
    EXPECT_DOUBLE_EQ(endCall->Source->ClipLength(), 0.25);
    EXPECT_EQ(endCall->Source->Clip()->Name(), "end_call");

    auto* music = manager->PlayMusic(EMusic::BGM_knocker, 1);
    auto* dance = manager->PlaySound(ESound::BGM_knocker, { .loop = Loop::Yes });
    ASSERT_TRUE(music->IsPlay);
    ASSERT_TRUE(dance->IsPlay);
    EXPECT_EQ(music->Source->Clip(), dance->Source->Clip()); // one decode for both ids
    // The clip is shared but the routing is not: each channel feeds the mixer group of its own
    // pool.
    EXPECT_EQ(music->Source->OutputGroup(), &mixer->Music());
    EXPECT_EQ(dance->Source->OutputGroup(), &mixer->Sounds());
    RunFrames(1);
    EXPECT_GT(peak, 0.4f);
}

// The fixture writes no file for rat_dance. The request still returns a channel, so callers need
// no null check here, but that channel is not in use and no play event is reported.
TEST_F(AudioManagerTest, AnIdWithoutAClipLogsItsMessageAndLeavesTheChannelFree)
{
    CreateManager();
    RunFrames(1);
    int64_t events = rt.Events().Next();
    int64_t mark = Log::Next();
    auto* channel = manager->PlaySound(ESound::rat_dance, { .loop = Loop::Yes });
    EXPECT_EQ(CountLines(mark, "Sound clip 'rat_dance' is not found in the list of sound clips."), 1);
    EXPECT_FALSE(channel->IsPlay);
    EXPECT_FALSE(channel->Source->IsPlaying());
    EXPECT_FALSE(manager->IsSoundPlaying(ESound::rat_dance));
    EXPECT_TRUE(SoundEvents(events).empty());

    // The free channel serves the next request, and a stop by the failed request's key is harmless.
    const std::string failedKey = channel->PlayKey;
    // This play gives the same channel a new key, which is why failedKey was copied as a string
    // first.
    auto* click = manager->PlaySound(ESound::click);
    EXPECT_EQ(click, channel);
    manager->StopSound(failedKey);
    EXPECT_TRUE(click->IsPlay);
}

// One row of the list test: the names of the clips handed to the manager, the build error
// expected, and whether BGM_knocker and click can be played afterwards.
struct BuildCase {
    const char* name;
    std::vector<std::string> music;
    std::vector<std::string> sounds;
    const char* error; // nullptr: the build succeeds
    bool musicFound;
    bool soundFound;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class AudioManagerBuildTest : public AudioManagerTest, public ::testing::WithParamInterface<BuildCase> { };

// The rows show that music is built before sound: a bad music list leaves neither id playable,
// while a bad sound list leaves the music usable.
TEST_P(AudioManagerBuildTest, ABadListStopsTheBuildAndEmptiesTheMapsItReached)
{
    const auto& c = GetParam();
    CreateManager();
    AudioManager::ClipList music, sounds;
    for (auto& n : c.music)
        music.push_back(MemoryClip(n));
    for (auto& n : c.sounds)
        sounds.push_back(MemoryClip(n));
    // The lists have to be set before the first frame, because the maps are built from them in
    // that frame.
    manager->SetMusicClipList(music);
    manager->SetSoundClipList(sounds);

    int64_t mark = Log::Next();
    RunFrames(1);
    if (c.error) {
        EXPECT_EQ(CountLines(mark, c.error), 1);
        // Exactly one error in all, so the build stops at the first bad name and does not go on to
        // report others.
        EXPECT_EQ(CountErrors(mark), 1);
    } else {
        EXPECT_EQ(CountErrors(mark), 0);
    }

    // A fresh mark keeps the build's messages apart from those of the two plays below.
    mark = Log::Next();
    EXPECT_EQ(manager->PlayMusic(EMusic::BGM_knocker, 1)->IsPlay, c.musicFound);
    EXPECT_EQ(manager->PlaySound(ESound::click)->IsPlay, c.soundFound);
    EXPECT_EQ(CountLines(mark, "Music clip 'BGM_knocker' is not found in the list of music clips."), c.musicFound ? 0 : 1);
    EXPECT_EQ(CountLines(mark, "Sound clip 'click' is not found in the list of sound clips."), c.soundFound ? 0 : 1);
}

// Names are matched by case and per kind: 'Click' is refused although 'click' is a sound id, and
// 'click' is refused as music. BGM_knocker is an id of both kinds, so the valid row may list it
// twice, once in each list.
INSTANTIATE_TEST_SUITE_P(Lists, AudioManagerBuildTest,
    ::testing::Values(BuildCase { "Valid", { "BGM_knocker" }, { "click", "BGM_knocker" }, nullptr, true, true },
        BuildCase { "MusicNameNotAnId", { "BGM_knocker", "Intro" }, { "click" },
            "Cannot build the music clip map: 'Intro' is not a music id.", false, false },
        BuildCase { "MusicNameTwice", { "BGM_knocker", "BGM_knocker" }, { "click" },
            "Cannot build the music clip map: two clips are named 'BGM_knocker'.", false, false },
        BuildCase { "SoundNameWrongCase", { "BGM_knocker" }, { "click", "Click" },
            "Cannot build the sound clip map: 'Click' is not a sound id.", true, false },
        BuildCase { "SoundNameTwice", { "BGM_knocker" }, { "message", "click", "click" },
            "Cannot build the sound clip map: two clips are named 'click'.", true, false },
        BuildCase { "MusicIdIsNotASoundList", { "click" }, { "click" },
            "Cannot build the music clip map: 'click' is not a music id.", false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the settings table test. The error is matched by its beginning only, because a load
// failure goes on with a reason that the row does not spell out.
struct TableCase {
    const char* name;
    const char* table;
    const char* error; // start of the one error line expected, or nullptr; {table} and {sounds} are the paths
    bool clickFound;
    bool messageFound;
    bool musicFound;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class AudioManagerTableTest : public AudioManagerTest, public ::testing::WithParamInterface<TableCase> { };

// Puts the run's real paths into an expected message, as the folder's name is not known when the
// rows are written. Each search begins again at the start of the text, so a path that held its own
// placeholder would keep the loop going for good.
std::string Expand(std::string text, const fs::path& dir)
{
    for (auto [key, value] : { std::pair { std::string("{table}"), (dir / "tables" / "AudioManager.json").string() },
             std::pair { std::string("{sounds}"), (dir / "sounds").string() } })
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

// With a table present, only the files it lists become clips. An unreadable file costs just that
// clip, a bad name empties the sound clips but not the music, and a table that cannot be parsed
// leaves nothing playable.
TEST_P(AudioManagerTableTest, TheSettingsTableNamesTheClipFiles)
{
    const auto& c = GetParam();
    // The file exists so that the row listing "Click.wav" fails on the name, not on a missing
    // file.
    WriteTone(dir / "sounds" / "Click.wav", 0.1);
    fs::create_directories(dir / "tables");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the manager reads it.
    std::ofstream(dir / "tables" / "AudioManager.json") << c.table;

    int64_t mark = Log::Next();
    CreateManager();
    RunFrames(1);
    if (c.error) {
        const std::string expected = Expand(c.error, dir);
        // Counted before the plays below, since a play of an id without a clip logs a line of its
        // own.
        ASSERT_EQ(CountErrors(mark), 1);
        for (auto& l : Log::Since(mark)) {
            if (l.level == LogLevel::Error) {
                EXPECT_TRUE(l.text.starts_with(expected)) << l.text;
            }
        }
    } else {
        EXPECT_EQ(CountErrors(mark), 0);
    }
    EXPECT_EQ(manager->PlaySound(ESound::click)->IsPlay, c.clickFound);
    EXPECT_EQ(manager->PlaySound(ESound::message)->IsPlay, c.messageFound);
    EXPECT_EQ(manager->PlayMusic(EMusic::BGM_knocker, 1)->IsPlay, c.musicFound);
}

// The missing-file row has no music list, and so its music is not found either: with a table
// present, the folder is not searched for what the table leaves out.
INSTANTIATE_TEST_SUITE_P(Tables, AudioManagerTableTest,
    ::testing::Values(
        // message.wav is in the folder but not in the list.
        TableCase { "OnlyListedFilesAreClips", R"({"_musicClipList": ["BGM_knocker.wav"], "_soundClipList": ["click.wav"]})",
            nullptr, true, false, true },
        TableCase { "MissingFileIsLeftOut", R"({"_soundClipList": ["click.wav", "end_call.wav"]})",
            "Cannot load audio clip '{sounds}/end_call.wav': ", true, false, false },
        TableCase { "FileNamedAfterNoId", R"({"_musicClipList": ["BGM_knocker.wav"], "_soundClipList": ["click.wav", "Click.wav"]})",
            "Cannot build the sound clip map: 'Click' is not a sound id.", false, false, true },
        TableCase { "NameOutsideTheSoundsFolder",
            R"({"_musicClipList": ["BGM_knocker.wav"], "_soundClipList": ["click.wav", "../tables/AudioManager.json"]})",
            R"(Cannot read the audio settings '{table}': '_soundClipList' holds "../tables/AudioManager.json", which is not a plain file name.)",
            false, false, true },
        TableCase { "NotJson", "{\"_soundClipList\": [", "Cannot read the audio settings '{table}': it is not a JSON object.", false,
            false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sounds loaded when asked for

class AudioManagerModeTest : public AudioManagerTest {
protected:
    // The base constructor has already made the folder, so this one adds the extra tones and the
    // table, then creates the manager and gives it its first frame. Tests of this class therefore
    // begin with a running manager and must not create another.
    AudioManagerModeTest()
    {
        WriteTone(dir / "sounds" / "rootstomp_dance.wav", 0.5);
        WriteTone(dir / "sounds" / "FINSTEP_SONG.wav", 0.5);
        WriteTone(dir / "sounds" / "rat_dance.wav", 0.3);
        fs::create_directories(dir / "tables");
        // BGM_knocker is listed as music, as a sound of the whole app and as a sound of the mode
        // AR. That overlap lets the tests check that leaving the mode does not take away a clip
        // that others still need.
        std::ofstream(dir / "tables" / "AudioManager.json") << R"({"_musicClipList": ["BGM_knocker.wav"],
            "_soundClipList": ["click.wav", "BGM_knocker.wav"],
            "_modeSoundClipLists": {"AR": ["rootstomp_dance.wav", "FINSTEP_SONG.wav", "BGM_knocker.wav"]},
            "_onDemandSoundClipList": ["rat_dance.wav"]})";
        CreateManager();
        RunFrames(1);
    }

    // Frames until the background decodes have answered (bounded: a hung decoder fails the test).
    bool Settle()
    {
        // At most 2000 rounds of up to 5 ms, so about 10 s of waiting. Each round also runs a
        // frame, so sounds that are playing move on by 1/60 s per round while a test settles.
        for (int i = 0; i < 2000 && rt.Dispatcher().PendingWork() > 0; ++i) {
            rt.Dispatcher().WaitForPost(std::chrono::milliseconds(5));
            RunFrames(1);
        }
        // False means the bound was reached with work still open; callers assert on it, so that
        // the test ends there.
        return rt.Dispatcher().PendingWork() == 0;
    }
};

TEST_F(AudioManagerModeTest, AModesSoundsLoadWhenItOpensAndGoWhenItIsLeft)
{
    EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::rootstomp_dance)) << "not decoded at start";
    EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::FINSTEP_SONG));
    EXPECT_TRUE(manager->IsSoundClipLoaded(ESound::BGM_knocker)) << "also the music: loaded at start";

    // The second visit shows that a released mode can be loaded again and starts from the same
    // state as the first.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        const int64_t mark = Log::Next();
        manager->LoadModeSounds("AR");
        manager->LoadModeSounds("AR"); // a second request changes nothing
        // Has to be read before Settle, which brings the count down to zero.
        EXPECT_GT(rt.Dispatcher().PendingWork(), 0) << "decoding counts as pending work";
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(manager->IsSoundClipLoaded(ESound::rootstomp_dance));
        EXPECT_TRUE(manager->IsSoundClipLoaded(ESound::FINSTEP_SONG));
        // Looped, so that it is certain to be in use when the mode is released; the clip itself
        // lasts only 0.5 s.
        auto* dance = manager->PlaySound(ESound::rootstomp_dance, { .loop = Loop::Yes });
        ASSERT_TRUE(dance->IsPlay);
        RunFrames(1);
        EXPECT_GT(peak, 0.4f);
        EXPECT_EQ(CountErrors(mark), 0);

        manager->ReleaseModeSounds("AR");
        // No frame runs between the release and these checks: the clips are dropped and their
        // channels stopped within the call.
        EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::rootstomp_dance));
        EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::FINSTEP_SONG));
        EXPECT_FALSE(dance->IsPlay) << "a mode's sound does not sound on outside it";
        EXPECT_EQ(dance->Source->Clip(), nullptr) << "no channel keeps the clip in memory";
        EXPECT_TRUE(manager->IsSoundClipLoaded(ESound::BGM_knocker)) << "a sound of the whole app stays";
        EXPECT_TRUE(manager->PlayMusic(EMusic::BGM_knocker, 1)->IsPlay);
        // Frees the music channel so that the next visit finds it as this one did.
        manager->StopMusic(EMusic::BGM_knocker);
    }
}

TEST_F(AudioManagerModeTest, OneSoundOfAModeLoadsAndGoesOnItsOwnAndSoundsOfTheWholeAppStay)
{
    // Loads one id without opening its mode. The answer arrives in the background just as it does
    // for a whole mode, hence the Settle.
    manager->PreloadSound(ESound::rootstomp_dance);
    EXPECT_GT(rt.Dispatcher().PendingWork(), 0);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(manager->IsSoundClipLoaded(ESound::rootstomp_dance));
    EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::FINSTEP_SONG)) << "only the one asked for";
    manager->ReleaseSound(ESound::rootstomp_dance);
    EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::rootstomp_dance));

    // Sounds loaded at start are not the caller's to let go.
    for (ESound kept : { ESound::click, ESound::BGM_knocker }) {
        // Both clips are loaded already, so this starts no decode, which the pending count at the
        // end of the test confirms.
        manager->PreloadSound(kept);
        manager->ReleaseSound(kept);
        EXPECT_TRUE(manager->IsSoundClipLoaded(kept)) << ToString(kept);
    }
    EXPECT_EQ(rt.Dispatcher().PendingWork(), 0);
}

TEST_F(AudioManagerModeTest, APlayBeforeTheDecodeHasAnsweredStartsAtOnce)
{
    manager->LoadModeSounds("AR");
    // In the same frame: the decode may still be running.
    auto* dance = manager->PlaySound(ESound::FINSTEP_SONG);
    // The play does not wait for a later frame: the channel is in use and the clip counts as
    // loaded as soon as the call returns.
    EXPECT_TRUE(dance->IsPlay);
    EXPECT_TRUE(manager->IsSoundClipLoaded(ESound::FINSTEP_SONG));
    RunFrames(1);
    EXPECT_GT(peak, 0.4f);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(dance->IsPlay) << "the late answer changes nothing";
    // Comparing the clips of two plays shows that the background answer did not swap in a second
    // decode of the same file.
    EXPECT_EQ(dance->Source->Clip(), manager->PlaySound(ESound::FINSTEP_SONG)->Source->Clip());

    // Left while a decode still runs: nothing of it stays.
    manager->ReleaseModeSounds("AR");
    // Loading and leaving in the same frame gives the decodes no frame to answer in. Settle then
    // lets them come in, and the checks show that a late answer does not bring the clips back.
    manager->LoadModeSounds("AR");
    manager->ReleaseModeSounds("AR");
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::rootstomp_dance));
    EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::FINSTEP_SONG));
}

TEST_F(AudioManagerModeTest, OutsideItsModeASoundStillPlaysDecodedOnTheSpotAndOnDemandSoundsStay)
{
    int64_t mark = Log::Next();
    // Nothing has called LoadModeSounds here, so the manager has to decode the file inside the
    // play call and logs that it did.
    auto* dance = manager->PlaySound(ESound::rootstomp_dance);
    EXPECT_TRUE(dance->IsPlay);
    EXPECT_EQ(CountLines(mark,
                  "Sound clip 'rootstomp_dance' of the mode 'AR' is played while that mode has not loaded it; it is decoded now."),
        1);
    // Releasing works by the mode's list, so it also drops a clip that came in through a play and
    // not through LoadModeSounds.
    manager->ReleaseModeSounds("AR");
    EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::rootstomp_dance));

    mark = Log::Next();
    EXPECT_FALSE(manager->IsSoundClipLoaded(ESound::rat_dance));
    EXPECT_TRUE(manager->PlaySound(ESound::rat_dance)->IsPlay);
    EXPECT_TRUE(manager->IsSoundClipLoaded(ESound::rat_dance));
    EXPECT_TRUE(Log::Since(mark).empty()) << "on demand is no mistake";
    // rat_dance is in the on-demand list and in no mode's list, so releasing a mode does not touch
    // it.
    manager->ReleaseModeSounds("AR");
    manager->ReleaseModeSounds("Chat"); // named nowhere: nothing to do
    EXPECT_TRUE(manager->IsSoundClipLoaded(ESound::rat_dance));

    // A listed file that is missing reports the file and the id, and plays nothing.
    fs::remove(dir / "sounds" / "FINSTEP_SONG.wav");
    // The clip was not decoded earlier in this test, so the play has to go to the file and finds
    // it gone. That gives the two errors counted below.
    mark = Log::Next();
    EXPECT_FALSE(manager->PlaySound(ESound::FINSTEP_SONG)->IsPlay);
    EXPECT_EQ(CountLines(mark, "Sound clip 'FINSTEP_SONG' is not found in the list of sound clips."), 1);
    EXPECT_EQ(CountErrors(mark), 2);
}

TEST_F(AudioManagerTest, ChannelMaximaComeFromTheSettingsTableUnlessSetLater)
{
    fs::create_directories(dir / "tables");
    std::ofstream(dir / "tables" / "AudioManager.json")
        << R"({"_musicClipList": ["BGM_knocker.wav"], "_soundClipList": ["click.wav"], "_maxMusicChannel": 0, "_maxSoundChannel": 2})";
    CreateManager();
    RunFrames(1);
    int64_t mark = Log::Next();
    // With a maximum of 0, the first music channel is already one too many and logs the message,
    // yet it is still created.
    manager->PlayMusic(EMusic::BGM_knocker, 1);
    EXPECT_EQ(CountLines(mark, kMaxMusic), 1);
    // The loops keep their channels busy, so each request needs a new one: two fit the maximum and
    // the third logs the single message.
    for (int i = 0; i < 3; ++i)
        manager->PlaySound(ESound::click, { .loop = Loop::Yes });
    EXPECT_EQ(CountLines(mark, kMaxSound), 1);

    // A value set by code replaces the table's. The next loop takes a fourth channel, well under
    // 10, and logs nothing.
    manager->SetMaxSoundChannel(10);
    mark = Log::Next();
    manager->PlaySound(ESound::click, { .loop = Loop::Yes });
    EXPECT_EQ(CountLines(mark, kMaxSound), 0);
}

// Another service may ask for music on the shared first frame before the manager's own turn.
class EarlyMusicRequest : public Component {
public:
    // Null until Start has run, so the test can tell a request that was not made from one that
    // failed.
    AudioManager::MusicChannel* channel { nullptr };

protected:
    void Start() override { channel = AudioManager::Get().PlayMusic(EMusic::BGM_knocker, 1); }
};

TEST_F(AudioManagerTest, MusicRequestedBeforeTheManagersFirstFrameStillPlays)
{
    // Created before the manager, so that its Start comes first in the frame they share.
    auto* early = rt.CreateObject("GameController")->AddComponent<EarlyMusicRequest>();
    CreateManager();
    int64_t mark = Log::Next();
    RunFrames(2);
    ASSERT_NE(early->channel, nullptr);
    EXPECT_TRUE(early->channel->IsPlay);
    EXPECT_EQ(CountErrors(mark), 0);
    EXPECT_GT(peak, 0.4f); // the manager's own first frame did not disturb it
}

// ---- pools

TEST_F(AudioManagerTest, SecondMusicWithoutStopPlaysTwiceAndEachStopTakesOneCopy)
{
    CreateManager();
    RunFrames(1);
    int64_t mark = Log::Next();
    auto* first = manager->PlayMusic(EMusic::BGM_knocker, 1);
    // One music channel is within the default maximum; the second request below goes over it and
    // logs the message, but gets its channel all the same.
    EXPECT_EQ(CountLines(mark, kMaxMusic), 0);
    auto* second = manager->PlayMusic(EMusic::BGM_knocker, 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(manager->MusicChannels().size(), 2u);
    EXPECT_EQ(CountLines(mark, kMaxMusic), 1);
    RunFrames(1);
    EXPECT_TRUE(first->Source->IsPlaying());
    EXPECT_TRUE(second->Source->IsPlaying());

    // A music stop by id ends one channel, here the first one playing with that id. StopSound by
    // id differs: it ends all of them.
    manager->StopMusic(EMusic::BGM_knocker);
    EXPECT_FALSE(first->IsPlay);
    EXPECT_FALSE(first->Source->IsPlaying());
    EXPECT_TRUE(second->IsPlay);
    // Three seconds is three times the length of the music clip, so the second copy must be
    // looping.
    Run(3); // music has no automatic stop, even past its clip's length
    EXPECT_TRUE(second->Source->IsPlaying());

    // The stopped first channel keeps its id; the next stop still reaches the copy that plays.
    manager->StopMusic(EMusic::BGM_knocker);
    EXPECT_FALSE(second->IsPlay);
    EXPECT_FALSE(second->Source->IsPlaying());
}

TEST_F(AudioManagerTest, SoundsPlayedOneAfterAnotherShareOneChannel)
{
    CreateManager();
    RunFrames(1);
    int64_t mark = Log::Next();
    int64_t events = rt.Events().Next();
    for (int i = 0; i < 60; ++i) {
        auto* channel = manager->PlaySound(ESound::click);
        int frames = 0;
        // Bounded at 30 frames, or 0.5 s, so a click that does not end fails the test and cannot
        // hang it.
        while (channel->IsPlay && frames < 30) {
            RunFrames(1);
            ++frames;
        }
        ASSERT_FALSE(channel->IsPlay) << "sound " << i << " did not end";
        // 0.1 s is 6 frames; asking for 5 leaves one frame of slack for where in the frame the
        // playback begins and ends.
        EXPECT_GE(frames, 5); // 0.1 s at 60 frames per second
    }
    // Each click found the channel of the one before it free again, so the pool did not grow.
    EXPECT_EQ(manager->SoundChannels().size(), 1u);
    EXPECT_EQ(CountErrors(mark), 0);
    int plays = 0, stops = 0;
    for (auto& e : SoundEvents(events)) {
        plays += e["action"] == "play";
        stops += e["action"] == "stop";
    }
    EXPECT_EQ(plays, 60);
    EXPECT_EQ(stops, 60);
}

TEST_F(AudioManagerTest, EveryChannelBeyondFiftyLogsTheSoundChannelError)
{
    CreateManager();
    RunFrames(1);
    int64_t mark = Log::Next();
    // Loops do not free their channels, so 50 plays need 50 channels, which is exactly the default
    // maximum and logs nothing.
    for (int i = 0; i < 50; ++i)
        manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    EXPECT_EQ(CountLines(mark, kMaxSound), 0);
    manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    EXPECT_EQ(CountLines(mark, kMaxSound), 1);
    manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    EXPECT_EQ(CountLines(mark, kMaxSound), 3);
    // 50 within the maximum, one that logged the first message and two more: each request beyond
    // the maximum still got a channel.
    EXPECT_EQ(manager->SoundChannels().size(), 53u);
    RunFrames(1);
    for (auto& c : manager->SoundChannels())
        EXPECT_TRUE(c->Source->IsPlaying()); // the maximum does not cap the pool
}

TEST_F(AudioManagerTest, BorrowedChannelIsNeverPickedAsFreeUntilReturned)
{
    CreateManager();
    RunFrames(1);
    // A borrowed channel is not in use but is reserved. The search for a free one has to look at
    // both flags, or it would hand this channel to someone else.
    auto* borrowed = manager->BorrowSoundChannel();
    EXPECT_TRUE(borrowed->IsBorrow);
    EXPECT_FALSE(borrowed->IsPlay);

    auto* other = manager->PlaySound(ESound::click);
    EXPECT_NE(other, borrowed);
    // 30 frames are 0.5 s, well past the 0.1 s click, so its channel is free again for the next
    // play.
    RunFrames(30);
    EXPECT_EQ(manager->PlaySound(ESound::click), other); // the free one, not the borrowed one

    manager->ReturnSoundChannel(borrowed);
    EXPECT_EQ(manager->PlaySound(ESound::message), borrowed); // the other one is in use
    EXPECT_EQ(manager->SoundChannels().size(), 2u);

    auto* music = manager->BorrowMusicChannel();
    EXPECT_NE(manager->PlayMusic(EMusic::BGM_knocker, 1), music);
    manager->ReturnMusicChannel(music);
    // Null is accepted, so a caller that holds no channel can return it without checking first.
    manager->ReturnMusicChannel(nullptr);
    EXPECT_FALSE(music->IsBorrow);
}

// ---- playback and its automatic stop

struct TimingCase {
    const char* name;
    ESound sound;
    bool isLoop;
    // Tells whether timeStop is used at all. Without it the option stays unset, which is not the
    // same as a stop time of 0.
    bool isSetTimeStop;
    float timeStop;
    float delay;
    // Seconds from the play request, delay included: a delay of 0.25 with a stop time of 0.5 frees
    // the channel at 0.75.
    double freeAfter; // < 0: plays until stopped
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class AudioManagerTimingTest : public AudioManagerTest, public ::testing::WithParamInterface<TimingCase> { };

// Steps one frame at a time and checks both sides of the expected moment: the channel must still
// be in use shortly before it and free shortly after, and the tone must have been heard in
// between.
TEST_P(AudioManagerTimingTest, ChannelIsFreedWhenThePlaybackIsOver)
{
    const auto& c = GetParam();
    CreateManager();
    RunFrames(1);
    SoundOptions options { .delay = c.delay, .loop = c.isLoop ? Loop::Yes : Loop::No };
    if (c.isSetTimeStop)
        options.stopAfter = c.timeStop;
    auto* channel = manager->PlaySound(c.sound, options);
    bool heard = false;
    // Stops 0.05 s early, and Run(0.1) below ends 0.05 s late. For a 0.2 s message the channel
    // must be in use through 0.15 s and free by 0.25 s.
    const double until = c.freeAfter < 0 ? 5.0 : c.freeAfter - 0.05;
    // The small tolerance absorbs the rounding error of adding up 1/60, which could otherwise add
    // a frame.
    for (double t = 0; t < until - 1e-9; t += kFrame) {
        RunFrames(1);
        ASSERT_TRUE(channel->IsPlay) << "freed early, at " << t;
        // Only frames that end before the delay is over have to be silent; the one that reaches it
        // is not checked. With a delay of 0.25 s, that covers the first 14 frames.
        if (t + kFrame < c.delay - 1e-9) {
            EXPECT_EQ(peak, 0.f) << "heard before its delay, at " << t;
        }
        // Once set it stays set, because a channel may outlast its sound: the 0.1 s click with a
        // stop time of 0.6 is silent for most of its run.
        heard = heard || peak > 0.4f;
    }
    EXPECT_TRUE(heard);
    if (c.freeAfter >= 0) {
        Run(0.1);
        EXPECT_FALSE(channel->IsPlay);
        EXPECT_FALSE(channel->Source->IsPlaying());
        EXPECT_FALSE(manager->IsSoundPlaying(c.sound));
    }
}

// Without a stop time a one-shot is over at delay plus clip length, as in 0.3 + 0.2 = 0.5. With
// one, it is over at delay plus stop time, whether that cuts the clip short or outlasts it.
INSTANTIATE_TEST_SUITE_P(Playbacks, AudioManagerTimingTest,
    ::testing::Values(TimingCase { "OneShotEndsWithItsClip", ESound::message, false, false, 0, 0, 0.2 },
        TimingCase { "DelayedOneShotIsHeardToItsEnd", ESound::message, false, false, 0, 0.3f, 0.5 },
        TimingCase { "StopTimeCutsAOneShotShort", ESound::Old_phone_ringtone, false, true, 0.5f, 0, 0.5 },
        TimingCase { "StopTimeCountsFromTheEndOfTheDelay", ESound::Old_phone_ringtone, false, true, 0.5f, 0.25f, 0.75 },
        TimingCase { "StopTimeOutlastsAShortClip", ESound::click, false, true, 0.6f, 0, 0.6 },
        TimingCase { "StopTimeEndsALoop", ESound::click, true, true, 1.0f, 0, 1.0 },
        TimingCase { "LoopWithoutStopTimePlaysOn", ESound::click, true, false, 0, 0, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

// Plays a click from its third Update, as a button handler would, and records what the source did.
class ClickInUpdate : public Component {
public:
    AudioManager::SoundChannel* channel { nullptr };
    std::vector<AudioPlaybackEvent> seen;

protected:
    void Update() override
    {
        // Counts updates and acts on the third alone, so exactly one click is played, in the
        // middle of a frame rather than between two.
        if (++_frames != 3)
            return;
        channel = AudioManager::Get().PlaySound(ESound::click);
        // Set after the play has begun, so the list holds what happens to the source from then on.
        // The callback keeps a pointer to this component, which therefore has to live as long as
        // the observer can be called.
        channel->Source->SetObserver([this](AudioSource&, AudioPlaybackEvent e) { seen.push_back(e); });
    }

private:
    int _frames { 0 };
};

// A clip asked for inside a frame is first mixed after that frame's step. Were the stop counted
// from the wrong moment, the source would be stopped before it had played its last samples, and a
// second kind of event would show up.
TEST_F(AudioManagerTest, OneShotAskedForDuringAFrameIsHeardToItsEndBeforeItsChannelIsFreed)
{
    CreateManager();
    auto* player = rt.CreateObject("Button")->AddComponent<ClickInUpdate>();
    RunFrames(3);
    ASSERT_NE(player->channel, nullptr);
    int frames = 0;
    while (player->channel->IsPlay && frames < 30) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_FALSE(player->channel->IsPlay);
    // Ended by itself, then freed; never stopped while it was still sounding.
    EXPECT_EQ(player->seen, (std::vector { AudioPlaybackEvent::Ended }));
}

TEST_F(AudioManagerTest, StopByIdReachesChannelsWhoseClipHasEndedAndCancelsTheirPendingStop)
{
    CreateManager();
    RunFrames(1);
    // Stop times beyond the 0.2 s clip: the channels stay in use after the sound has ended.
    auto* a = manager->PlaySound(ESound::message, { .stopAfter = 5 });
    auto* b = manager->PlaySound(ESound::message, { .stopAfter = 5 });
    auto* other = manager->PlaySound(ESound::click, { .loop = Loop::Yes });
    // After 1 s the 0.2 s clip is over but the stop at 5 s is still to come. The source has gone
    // quiet while the channel remains in use, and IsSoundPlaying goes by the channel.
    Run(1);
    EXPECT_FALSE(a->Source->IsPlaying());
    EXPECT_TRUE(a->IsPlay);
    EXPECT_TRUE(b->IsPlay);
    EXPECT_TRUE(manager->IsSoundPlaying(ESound::message));

    int64_t events = rt.Events().Next();
    manager->StopSound(ESound::message);
    EXPECT_FALSE(a->IsPlay);
    EXPECT_FALSE(b->IsPlay);
    EXPECT_TRUE(other->IsPlay);
    EXPECT_FALSE(manager->IsSoundPlaying(ESound::message));
    // One stop event for each channel, although neither was still sounding.
    EXPECT_EQ(SoundEvents(events).size(), 2u);

    // The cancelled stop of the old playback must not end the next one on the same channel.
    auto* reused = manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    EXPECT_EQ(reused, a);
    // With the second already run, this is 7 s after the first play, so a stop left over from the
    // 5 s setting would have ended the ringtone by now.
    Run(6);
    EXPECT_TRUE(reused->IsPlay);
    EXPECT_TRUE(reused->Source->IsPlaying());

    // Stopping an id again, or one whose channels are all free, changes nothing and reports nothing.
    events = rt.Events().Next();
    manager->StopSound(ESound::message);
    manager->StopSound(ESound::end_call);
    EXPECT_TRUE(SoundEvents(events).empty());
}

TEST_F(AudioManagerTest, StopByPlayKeyStopsOnlyThatPlayback)
{
    CreateManager();
    RunFrames(1);
    auto* first = manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    // A copy, because the channel's own key changes when it serves the next playback.
    const std::string firstKey = first->PlayKey;
    auto* second = manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    EXPECT_NE(second->PlayKey, firstKey);

    // Both channels play the same id, so a stop by id would have ended the second one too. The key
    // reaches one playback.
    manager->StopSound(firstKey);
    EXPECT_FALSE(first->IsPlay);
    EXPECT_TRUE(second->IsPlay);

    // Once the channel serves a new playback, the old key no longer reaches it.
    auto* again = manager->PlaySound(ESound::click, { .loop = Loop::Yes });
    EXPECT_EQ(again, first);
    EXPECT_NE(again->PlayKey, firstKey);
    manager->StopSound(firstKey);
    manager->StopSound(std::string());
    EXPECT_TRUE(again->IsPlay);

    auto* music = manager->PlayMusic(EMusic::BGM_knocker, 1);
    manager->StopMusic(std::string("not-a-key"));
    EXPECT_TRUE(music->IsPlay);
    manager->StopMusic(music->PlayKey);
    EXPECT_FALSE(music->IsPlay);

    manager->StopAllSound();
    for (auto& c : manager->SoundChannels())
        EXPECT_FALSE(c->IsPlay);
}

// ---- mute switches

TEST_F(AudioManagerTest, MutingSoundsSilencesARunningLoopAtOnceAndUnmutingResumesItWhereItIs)
{
    CreateManager();
    RunFrames(1);
    auto* ring = manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    auto* music = manager->PlayMusic(EMusic::BGM_knocker, 0.5f);
    Run(0.5);
    EXPECT_GT(peak, 0.4f);

    manager->SetMuteSound(true);
    // Mutes this one channel directly and leaves the music switch alone.
    music->SetMute(true); // only the ringtone is measured below
    EXPECT_TRUE(manager->IsMuteSound());
    EXPECT_TRUE(ring->IsMute());
    RunFrames(1);
    EXPECT_EQ(peak, 0.f);
    EXPECT_TRUE(ring->IsPlay);
    // The ringtone must move on while it is muted, which the position check at the end relies on.
    Run(0.5);

    manager->SetMuteSound(false);
    EXPECT_FALSE(ring->IsMute());
    // This is the 62nd frame since the ringtone began: 30 heard, 31 muted and this one. That puts
    // it at about 1.03 s, inside the tolerance of the check below.
    RunFrames(1);
    EXPECT_GT(peak, 0.4f);
    // Still the same playback, about a second into the two-second ringtone, not started over.
    EXPECT_NEAR(ring->Source->Time(), 1.0, 0.05);
}

TEST_F(AudioManagerTest, MuteSwitchesCoverTheirWholePoolAndLaterPlaybacks)
{
    CreateManager();
    RunFrames(1);
    // Reserved but not playing: the switch has to mute it as well, yet it must not appear among
    // the reported changes.
    auto* borrowed = manager->BorrowSoundChannel();
    auto* sound = manager->PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    auto* music = manager->PlayMusic(EMusic::BGM_knocker, 1);

    int64_t events = rt.Events().Next();
    manager->SetMuteMusic(true);
    EXPECT_TRUE(music->IsMute());
    EXPECT_FALSE(sound->IsMute());
    manager->SetMuteSound(true);
    EXPECT_TRUE(borrowed->IsMute());
    EXPECT_TRUE(sound->IsMute());
    // Only channels in use report the change.
    auto changes = SoundEvents(events);
    // The music and the ringtone, in the order the switches were set. The borrowed channel changed
    // without an event.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0]["action"], "mute");
    EXPECT_EQ(changes[0]["id"], "BGM_knocker");
    EXPECT_EQ(changes[0]["group"], "music");
    EXPECT_EQ(changes[0]["muted"], true);
    EXPECT_EQ(changes[1]["id"], "Old_phone_ringtone");

    // Setting the value it already has does nothing, not even to a channel changed by hand.
    sound->SetMute(false);
    events = rt.Events().Next();
    manager->SetMuteSound(true);
    EXPECT_FALSE(sound->IsMute());
    EXPECT_TRUE(SoundEvents(events).empty());

    // New playbacks take over the switch of their pool, on a reused channel as well as on a new
    // one.
    EXPECT_TRUE(manager->PlaySound(ESound::click)->IsMute());
    EXPECT_TRUE(manager->PlayMusic(EMusic::BGM_knocker, 1)->IsMute());
    manager->SetMuteMusic(false);
    EXPECT_FALSE(music->IsMute());
}

TEST_F(AudioManagerTest, MusicSwitchedOffAtStartIsStillRequestedAndStaysSilent)
{
    CreateManager();
    // Set before the manager's first frame, which must not reset it.
    manager->SetMuteMusic(true); // the stored music switch is off
    RunFrames(1);
    auto* music = manager->PlayMusic(EMusic::BGM_knocker, 1);
    RunFrames(10);
    // A muted request plays on silently, so switching music on later makes it heard without a new
    // request.
    EXPECT_TRUE(music->Source->IsPlaying());
    EXPECT_EQ(peak, 0.f);
    manager->SetMuteMusic(false);
    RunFrames(1);
    EXPECT_GT(peak, 0.4f);
}

// ---- events

TEST_F(AudioManagerTest, EachPlaybackAndItsStopAreReportedAsSoundEvents)
{
    CreateManager();
    manager->SetMuteMusic(true);
    RunFrames(1);
    int64_t events = rt.Events().Next();
    manager->PlayMusic(EMusic::BGM_knocker, 1);
    manager->PlaySound(ESound::click);
    manager->PlaySound(ESound::Old_phone_ringtone, { .volume = 0.5f, .loop = Loop::Yes });
    // Half a second covers the 0.1 s click, so its stop event comes before the two stops requested
    // below.
    Run(0.5); // the click ends by itself
    manager->StopSound(ESound::Old_phone_ringtone);
    manager->StopMusic(EMusic::BGM_knocker);

    auto e = SoundEvents(events);
    // Three plays and three stops, in the order they happened.
    ASSERT_EQ(e.size(), 6u);
    using nlohmann::json;
    // The channel number counts within its own pool: the music and the click are both channel 0,
    // and the ringtone is 1 because the click still holds 0. The parentheses around the json value
    // keep its commas from being read as macro arguments.
    EXPECT_EQ(Fields(e[0]),
        (json { { "action", "play" }, { "id", "BGM_knocker" }, { "channel", 0 }, { "group", "music" }, { "loop", true },
            { "muted", true }, { "volume", 1.0 } }));
    EXPECT_EQ(Fields(e[1]),
        (json { { "action", "play" }, { "id", "click" }, { "channel", 0 }, { "group", "sound" }, { "loop", false },
            { "muted", false }, { "volume", 1.0 } }));
    EXPECT_EQ(Fields(e[2]),
        (json { { "action", "play" }, { "id", "Old_phone_ringtone" }, { "channel", 1 }, { "group", "sound" },
            { "loop", true }, { "muted", false }, { "volume", 0.5 } }));
    EXPECT_EQ(e[3]["action"], "stop");
    EXPECT_EQ(e[3]["id"], "click");
    EXPECT_EQ(e[3]["channel"], 0);
    EXPECT_EQ(e[4]["action"], "stop");
    EXPECT_EQ(e[4]["id"], "Old_phone_ringtone");
    EXPECT_EQ(e[5]["action"], "stop");
    EXPECT_EQ(e[5]["group"], "music");
}

// ---- identities

TEST_F(AudioManagerTest, IdentitiesAreLowercaseHexOfNonNegativeIntsAndFollowTheSeed)
{
    // Either a lone 0 or up to eight hex digits without a leading zero, so that a number has
    // exactly one spelling.
    const std::regex hex("0|[1-9a-f][0-9a-f]{0,7}");
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = FriendlyGUID::NewId_FromRandomInt();
        ASSERT_TRUE(std::regex_match(id, hex)) << id;
        // Parsed as hex into a wider type, so a value too large for an int would fail the
        // comparison and not wrap. The largest id that passes is 7ffffffe.
        EXPECT_LT(std::stoll(id, nullptr, 16), 2147483647LL);
        seen.insert(id);
    }
    // Among 2000 draws from about two billion values even one repeat is unlikely; the margin of
    // ten keeps the check from failing by chance.
    EXPECT_GT(seen.size(), 1990u);

    rt.Rng().Seed(42);
    const std::string a = FriendlyGUID::NewId_FromRandomInt();
    // The same seed must give the same first id, which shows that the ids are drawn from the
    // runtime's generator.
    rt.Rng().Seed(42);
    EXPECT_EQ(FriendlyGUID::NewId_FromRandomInt(), a);

    CreateManager();
    RunFrames(1);
    auto* x = manager->PlaySound(ESound::click, { .loop = Loop::Yes });
    auto* y = manager->PlaySound(ESound::click, { .loop = Loop::Yes });
    EXPECT_NE(x->ChannelId, y->ChannelId);
    const std::string before = x->PlayKey;
    x->Stop();
    // Stopping keeps the key; only the next playback on the channel replaces it. Code that still
    // holds the key of a finished sound thus keeps a key that matches nothing newer.
    EXPECT_EQ(x->PlayKey, before);
    EXPECT_EQ(manager->PlaySound(ESound::click), x);
    EXPECT_NE(x->PlayKey, before);
}

// ---- helper

TEST_F(AudioManagerTest, HelperHonoursTheStoredSwitches)
{
    CreateManager();
    RunFrames(1);
    bool soundOn = false, musicOn = false;
    // The switches are functions that are asked at each request, so changing the two locals below
    // takes effect without setting them again. They refer to those locals and must not be called
    // after this test has returned.
    manager->SetStoredSwitches({ [&] { return soundOn; }, [&] { return musicOn; } });

    int64_t events = rt.Events().Next();
    EXPECT_EQ(AudioHelper::PlaySound(ESound::click), nullptr);
    EXPECT_EQ(AudioHelper::PlayMusic(EMusic::BGM_knocker), nullptr);
    EXPECT_EQ(AudioHelper::PlaySoundIfNotPlaying(ESound::click), nullptr);
    EXPECT_EQ(AudioHelper::PlayRandomSound({ ESound::click }), nullptr);
    // A request that is switched off returns null and leaves no event, unlike a muted one, which
    // plays silently and is reported.
    EXPECT_TRUE(SoundEvents(events).empty());

    soundOn = musicOn = true;
    auto* music = AudioHelper::PlayMusic(EMusic::BGM_knocker);
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->Source->Volume(), 1.f);
    auto* ring = AudioHelper::PlaySound(ESound::Old_phone_ringtone, { .loop = Loop::Yes });
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->Source->Loop());
    // The ringtone is already in use, so nothing new is started and the result is null, while the
    // message below is not playing and gets a channel.
    EXPECT_EQ(AudioHelper::PlaySoundIfNotPlaying(ESound::Old_phone_ringtone), nullptr);
    EXPECT_NE(AudioHelper::PlaySoundIfNotPlaying(ESound::message), nullptr);

    AudioHelper::StopSound(ESound::Old_phone_ringtone);
    AudioHelper::StopMusic(EMusic::BGM_knocker);
    EXPECT_FALSE(ring->IsPlay);
    EXPECT_FALSE(music->IsPlay);

    // Without a switch source both count as on.
    manager->SetStoredSwitches({});
    EXPECT_NE(AudioHelper::PlaySound(ESound::click), nullptr);
}

TEST_F(AudioManagerTest, HelperRandomSoundPicksEveryListedIdAndNothingElse)
{
    CreateManager();
    RunFrames(1);
    // An empty list has nothing to pick from and gives null, not an error.
    EXPECT_EQ(AudioHelper::PlayRandomSound({}), nullptr);
    std::map<std::string, int> picks;
    for (int i = 0; i < 300; ++i) {
        // end_call has no file in this folder, but the failed play still returns a channel that
        // carries the id, so all three picks can be counted alike.
        auto* c = AudioHelper::PlayRandomSound({ ESound::click, ESound::message, ESound::end_call });
        ASSERT_NE(c, nullptr);
        ++picks[std::string(ToString(c->AudioKey))];
        // No frame runs in this loop, so no click would end by itself. Stopping them here keeps
        // the pool from growing with each round.
        manager->StopAllSound();
    }
    // Each id is expected about 100 times in 300 draws. The bound of 60 is far enough below that
    // to hold for any fair generator, yet it catches an id that is picked rarely.
    ASSERT_EQ(picks.size(), 3u);
    for (auto& [id, n] : picks)
        EXPECT_GT(n, 60) << id;
}

} // namespace
