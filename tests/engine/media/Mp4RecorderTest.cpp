#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/media/AudioTap.h"
#include "engine/media/Mp4Recorder.h"
#include "tests/support/Ffprobe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wp;

namespace {

// A moving colour pattern, so that the encoder has real work and frames differ.
void Paint(std::vector<uint8_t>& rgba, int width, int height, int index)
{
    for (int y = 0; y < height; ++y) {
        // Rows are packed without padding, 4 bytes per pixel.
        uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            // The casts keep the low 8 bits, so the pattern repeats every 256 steps.
            row[x * 4 + 0] = static_cast<uint8_t>(x + index * 3);
            row[x * 4 + 1] = static_cast<uint8_t>(y + index * 2);
            row[x * 4 + 2] = static_cast<uint8_t>((x ^ y) + index);
            row[x * 4 + 3] = 255;
        }
    }
}

struct RecorderFixture : ::testing::Test {
    test::TempDir dir { "wp-recorder" };
    MainThreadDispatcher dispatcher;
    // Empty until the callback has run, so a test can tell a missing result from a failed one.
    std::optional<Mp4RecordingResult> started;
    std::optional<Mp4RecordingResult> finished;

    static Mp4RecorderOptions Headless()
    {
        Mp4RecorderOptions o;
        // AcquireFrame then waits for a free buffer instead of dropping the frame, so frame counts
        // do not depend on the encoder's speed.
        o.waitForFreeFrame = true;
        return o;
    }

    // Drains the dispatcher until the pending start or finish result arrived. The worker is real
    // and encodes at the machine's speed: the bound is for a hung worker, not a busy machine.
    void WaitForResults()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (dispatcher.PendingWork() > 0 && std::chrono::steady_clock::now() < giveUp) {
            dispatcher.Drain();
            ::usleep(1000);
        }
        dispatcher.Drain();
    }

    void Begin(Mp4Recorder& recorder, const std::string& stem = "clip")
    {
        // True only means that the start was accepted; whether the file could be opened comes
        // later in the callback.
        ASSERT_TRUE(recorder.Start(dir.path, stem, [this](const Mp4RecordingResult& r) { started = r; }));
    }

    // Frames at the given stamps (seconds since the start).
    static void Feed(Mp4Recorder& recorder, const std::vector<double>& stamps)
    {
        const auto& o = recorder.Options();
        int i = 0;
        for (double t : stamps) {
            auto* frame = recorder.AcquireFrame();
            // Null means that no buffer was free. The picture is left out, and the later ones keep
            // their own stamps.
            if (!frame)
                continue;
            Paint(*frame, o.width, o.height, i++);
            // The buffer goes back to the recorder here and must not be touched afterwards.
            recorder.SubmitFrame(frame, t);
        }
    }

    // Frames on the 30 fps grid, each followed by its 1/30 s of sound from soundAt(frame index
    // since the start, channel), as a virtual clock's frame loop hands them in.
    static void FeedWithSound(Mp4Recorder& recorder, double seconds, const std::function<float(int64_t)>& soundAt,
        double soundSeconds = -1)
    {
        const auto& o = recorder.Options();
        const int frames = static_cast<int>(std::lround(seconds * o.framesPerSecond));
        const int64_t soundEnd = std::llround((soundSeconds < 0 ? seconds : soundSeconds) * 48000);
        std::vector<float> block;
        int64_t at = 0;
        for (int i = 0; i < frames || at < soundEnd; ++i) {
            if (i < frames) {
                auto* frame = recorder.AcquireFrame();
                Paint(*frame, o.width, o.height, i);
                recorder.SubmitFrame(frame, static_cast<double>(i) / o.framesPerSecond);
            }
            const int64_t upTo = std::min<int64_t>(soundEnd, (i + 1) * 48000 / o.framesPerSecond);
            block.clear();
            for (; at < upTo; ++at) {
                block.push_back(soundAt(at));
                block.push_back(soundAt(at));
            }
            if (!block.empty())
                recorder.SoundTap()->Push(block.data(), static_cast<int>(block.size() / 2));
        }
    }

    static std::vector<double> Grid(double seconds, double fps = 30, double offset = 0)
    {
        std::vector<double> t;
        // Rounded so that a product just below a whole number does not lose a frame; 5 s at 30 fps
        // gives stamps 0 to 149/30.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * fps)); ++i)
            t.push_back(offset + i / fps);
        return t;
    }

    Mp4RecordingResult Record(const std::vector<double>& stamps, Mp4RecorderOptions options = Headless(),
        const std::string& stem = "clip")
    {
        Mp4Recorder recorder(dispatcher, options);
        Begin(recorder, stem);
        Feed(recorder, stamps);
        // Comes after the last SubmitFrame. The recorder must stay alive until the results are in,
        // which is why the wait follows in the same scope.
        recorder.Finish([this](const Mp4RecordingResult& r) { finished = r; });
        WaitForResults();
        EXPECT_TRUE(started.has_value());
        EXPECT_TRUE(finished.has_value());
        // Without a result the caller gets a default one, and the expectation above has already
        // failed the test.
        return finished.value_or(Mp4RecordingResult {});
    }
};

TEST_F(RecorderFixture, FiveSecondsGiveOneH264StreamWithKeyFramesEveryTwoSeconds)
{
    auto result = Record(Grid(5));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(started->ok);
    EXPECT_EQ(started->path, dir.path / "clip.mp4");
    EXPECT_EQ(result.path, dir.path / "clip.mp4");
    EXPECT_EQ(result.framesWritten, 150);
    EXPECT_EQ(result.framesDropped, 0);

    auto v = test::Probe(result.path);
    ASSERT_TRUE(v.readable);
    EXPECT_EQ(v.videoStreams, 1);
    // Nothing was mixed: the sound track is there, silent, as long as the picture.
    EXPECT_EQ(v.audioStreams, 1);
    EXPECT_EQ(v.audioCodec, "aac");
    EXPECT_EQ(v.audioSampleRate, 48000);
    EXPECT_EQ(v.audioChannels, 2);
    EXPECT_NEAR(v.audioDuration, 5.0, 0.03);
    EXPECT_LT(test::Peak(test::DecodeSound(result.path)), 1e-3f);
    EXPECT_EQ(v.codec, "h264");
    EXPECT_EQ(v.width, 720);
    EXPECT_EQ(v.height, 1280);
    EXPECT_EQ(v.frameRate, "30/1");
    EXPECT_NEAR(v.duration, 5.0, 0.1);
    EXPECT_EQ(v.frameTimes.size(), 150u);
    ASSERT_EQ(v.keyFrameTimes.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(v.keyFrameTimes[i], 2.0 * i, 0.02);
    // About 10 Mbit/s: the size says the rate control was asked for that, not for a default.
    auto bytes = std::filesystem::file_size(result.path);
    EXPECT_GT(bytes, 1'000'000u);
    EXPECT_LT(bytes, 9'000'000u);
}

TEST_F(RecorderFixture, StampsGoOntoTheFrameGridAndKeepRealTime)
{
    // Jittered stamps of a 60 Hz loop taking every other frame, one stall of half a second and
    // two frames falling into one slot: the clip keeps real time and drops only the duplicate.
    std::vector<double> stamps;
    // Shifts the stamps by -4, 0 and +4 ms, little against a slot of 33.3 ms, so stamp i still
    // belongs to slot i. The first stamp is even slightly negative.
    for (int i = 0; i < 30; ++i)
        stamps.push_back(i / 30.0 + ((i % 3) - 1) * 0.004);
    // Slot 29 already has a frame from the loop, so this second one is the drop. It is also
    // stamped 3 ms earlier than that frame.
    stamps.push_back(29 / 30.0 + 0.001);
    for (int i = 45; i < 60; ++i)
        stamps.push_back(i / 30.0);
    auto result = Record(stamps);
    ASSERT_TRUE(result.ok) << result.error;
    // 30 frames before the gap and 15 after it.
    EXPECT_EQ(result.framesWritten, 45);
    EXPECT_EQ(result.framesDropped, 1);
    auto v = test::Probe(result.path);
    ASSERT_TRUE(v.readable);
    EXPECT_NEAR(v.duration, 2.0, 0.05);
    ASSERT_EQ(v.frameTimes.size(), 45u);
    // Frame 30 is the first after the gap and must stay at 45/30 = 1.5 s instead of moving up to 1
    // s.
    EXPECT_NEAR(v.frameTimes[30], 1.5, 0.01);
    // The key frame due at 2 s of a gap-free clip comes with the first frame after it here.
    ASSERT_GE(v.keyFrameTimes.size(), 1u);
    EXPECT_NEAR(v.keyFrameTimes[0], 0.0, 0.01);
}

TEST_F(RecorderFixture, AnExistingClipIsNeverOverwritten)
{
    {
        std::FILE* f = std::fopen((dir.path / "clip.mp4").c_str(), "w");
        std::fputs("earlier clip", f);
        std::fclose(f);
    }
    auto result = Record(Grid(0.5));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.path, dir.path / "clip_1.mp4");
    // An unchanged size shows that the earlier file was left alone.
    EXPECT_EQ(std::filesystem::file_size(dir.path / "clip.mp4"), std::string("earlier clip").size());
    EXPECT_TRUE(test::Probe(result.path).readable);
}

TEST_F(RecorderFixture, AFailedWriteIsReportedAndLeavesNoFile)
{
    // A file-size limit makes the disk "full" after 200 kB.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 200 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = Record(Grid(3));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(started->ok);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(result.outOfSpace) << "EFBIG is a disk without room: " << result.error;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "clip.mp4"));
}

TEST_F(RecorderFixture, AFolderThatCannotBeCreatedFailsTheStart)
{
    Mp4Recorder recorder(dispatcher, Headless());
    std::filesystem::path file = dir.path / "not-a-folder";
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
    ASSERT_TRUE(recorder.Start(file, "clip", [this](const Mp4RecordingResult& r) { started = r; }));
    WaitForResults();
    ASSERT_TRUE(started.has_value());
    EXPECT_FALSE(started->ok);
    EXPECT_FALSE(started->error.empty());
    EXPECT_FALSE(started->outOfSpace) << "a file in the way is not a full disk";
    EXPECT_EQ(recorder.AcquireFrame(), nullptr);
    recorder.Finish([this](const Mp4RecordingResult& r) { finished = r; });
    WaitForResults();
    ASSERT_TRUE(finished.has_value());
    EXPECT_FALSE(finished->ok);
    EXPECT_EQ(dispatcher.PendingWork(), 0);
}

TEST_F(RecorderFixture, AFullPoolDropsFramesInRealTimeAndWaitsWithAVirtualClock)
{
    Mp4RecorderOptions realTime;
    realTime.poolFrames = 2;
    Mp4Recorder recorder(dispatcher, realTime);
    Begin(recorder);
    auto* a = recorder.AcquireFrame();
    auto* b = recorder.AcquireFrame();
    ASSERT_TRUE(a && b);
    // Both buffers are held by the test, so the third request fails at once and counts as a drop.
    EXPECT_EQ(recorder.AcquireFrame(), nullptr);
    EXPECT_EQ(recorder.FramesDropped(), 1);
    // Gives the buffer back without encoding it. This is not a drop: the final count stays at 1.
    recorder.ReleaseFrame(b);
    Paint(*a, 720, 1280, 0);
    recorder.SubmitFrame(a, 0);
    recorder.Finish([this](const Mp4RecordingResult& r) { finished = r; });
    WaitForResults();
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(finished->ok) << finished->error;
    EXPECT_EQ(finished->framesWritten, 1);
    EXPECT_EQ(finished->framesDropped, 1);

    Mp4RecorderOptions virtualClock = Headless();
    virtualClock.poolFrames = 2;
    // Clears the first recording's result, which would otherwise pass for the second one's.
    finished.reset();
    auto result = Record(Grid(1), virtualClock, "waiting");
    EXPECT_TRUE(result.ok) << result.error;
    // 30 frames pass through only 2 buffers, so AcquireFrame has to wait for the worker instead of
    // giving up.
    EXPECT_EQ(result.framesWritten, 30);
    EXPECT_EQ(result.framesDropped, 0);
}

// Pictures take memory only while they are needed: a frame is made when none of the made ones is
// free, a capture that waits for the encoder needs no reserve, and a finished clip frees them all
// (also the one the capture side still held).
TEST_F(RecorderFixture, ThePoolHoldsOnlyTheFramesInUseAndIsFreedWhenTheClipIsFinished)
{
    const size_t frame = 720u * 1280u * 4u;
    Mp4Recorder recorder(dispatcher, Mp4RecorderOptions {});
    EXPECT_EQ(recorder.PoolBytes(), 0u);
    Begin(recorder);
    auto* a = recorder.AcquireFrame();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), frame);
    recorder.ReleaseFrame(a);
    auto* again = recorder.AcquireFrame();
    EXPECT_EQ(again, a) << "a frame with memory is taken before an empty one";
    auto* b = recorder.AcquireFrame();
    auto* c = recorder.AcquireFrame();
    ASSERT_TRUE(b && c);
    EXPECT_EQ(recorder.PoolBytes(), 3 * frame);
    Paint(*a, 720, 1280, 0);
    recorder.SubmitFrame(a, 0);
    recorder.ReleaseFrame(b);
    recorder.Finish([this](const Mp4RecordingResult& r) { finished = r; });
    WaitForResults();
    ASSERT_TRUE(finished && finished->ok) << (finished ? finished->error : "no result");
    EXPECT_EQ(recorder.PoolBytes(), frame) << "only the frame still held keeps its memory";
    recorder.ReleaseFrame(c);
    EXPECT_EQ(recorder.PoolBytes(), 0u);

    Mp4Recorder waiting(dispatcher, Headless());
    waiting.Start(dir.path, "waiting", nullptr);
    std::vector<std::vector<uint8_t>*> held;
    for (int i = 0; i < 2; ++i)
        held.push_back(waiting.AcquireFrame());
    EXPECT_EQ(waiting.PoolBytes(), 2 * frame);
    for (size_t i = 0; i < held.size(); ++i) {
        Paint(*held[i], 720, 1280, static_cast<int>(i));
        waiting.SubmitFrame(held[i], static_cast<double>(i) / 30);
    }
    auto* third = waiting.AcquireFrame(); // waits for the encoder instead of making a third
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(waiting.PoolBytes(), 2 * frame);
    waiting.ReleaseFrame(third);
    finished.reset();
    waiting.Finish([this](const Mp4RecordingResult& r) { finished = r; });
    WaitForResults();
    ASSERT_TRUE(finished && finished->ok);
    EXPECT_EQ(finished->framesWritten, 2);
    EXPECT_EQ(waiting.PoolBytes(), 0u);

    // Pictures bigger than the clip (a big window) make fewer frames: never more memory than
    // poolFrames pictures of the clip's size.
    Mp4RecorderOptions five;
    five.poolFrames = 5;
    Mp4Recorder big(dispatcher, five);
    big.Start(dir.path, "big", nullptr);
    auto* b1 = big.AcquireFrame(1080, 1920);
    auto* b2 = big.AcquireFrame(1080, 1920);
    ASSERT_TRUE(b1 && b2);
    EXPECT_EQ(b1->size(), 1080u * 1920u * 4u);
    EXPECT_EQ(big.AcquireFrame(1080, 1920), nullptr) << "a third would pass five 720x1280 pictures";
    EXPECT_EQ(big.FramesDropped(), 1);
    EXPECT_LE(big.PoolBytes(), 5 * frame);
    big.ReleaseFrame(b2);
    auto* small = big.AcquireFrame(540, 960);
    EXPECT_EQ(small, b2) << "a frame big enough is reused";
    EXPECT_EQ(small->size(), 540u * 960u * 4u);
    big.ReleaseFrame(b1);
    big.ReleaseFrame(small);
}

// The mix goes in at its own time: a click 1 s in is heard 1 s into the clip, sound handed in past
// the last picture is cut, and the track is as long as the picture.
TEST_F(RecorderFixture, TheMixIsInTheClipAtItsTimeAndStopsWithThePicture)
{
    struct Case {
        const char* name;
        double soundSeconds; // how long the mix runs (the picture: 3 s)
    };
    for (const Case c : { Case { "sound ends with the picture", 3.0 }, Case { "sound runs on past the picture", 3.5 },
             Case { "sound stops early", 2.0 } }) {
        SCOPED_TRACE(c.name);
        finished.reset();
        started.reset();
        Mp4Recorder recorder(dispatcher, Headless());
        Begin(recorder, std::string("sound_") + std::to_string(static_cast<int>(c.soundSeconds * 10)));
        // A quiet 440 Hz tone with a loud 10 ms click at 1 s.
        FeedWithSound(
            recorder, 3.0,
            [](int64_t i) {
                const bool click = i >= 48000 && i < 48480;
                return click ? 0.9f : 0.05f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / 48000);
            },
            c.soundSeconds);
        recorder.Finish([this](const Mp4RecordingResult& r) { finished = r; });
        WaitForResults();
        ASSERT_TRUE(finished && finished->ok) << (finished ? finished->error : "no result");
        EXPECT_EQ(finished->soundBlocksDropped, 0);

        auto v = test::Probe(finished->path);
        ASSERT_EQ(v.audioStreams, 1);
        EXPECT_NEAR(v.audioDuration, v.duration, 0.03);
        EXPECT_NEAR(v.duration, 3.0, 0.05);
        std::vector<float> sound = test::DecodeSound(finished->path);
        ASSERT_GT(sound.size(), 48000u * 2);
        EXPECT_NEAR(static_cast<double>(sound.size()) / 48000, 3.0, 0.03);
        size_t onset = 0;
        while (onset < sound.size() && std::abs(sound[onset]) < 0.3f)
            ++onset;
        EXPECT_NEAR(static_cast<double>(onset) / 48000, 1.0, 0.002); // AAC's delay is taken out
        EXPECT_GT(test::Peak(sound, 0, 48000 - 480), 0.03f);        // the tone before it
        const size_t soundEnd = static_cast<size_t>(c.soundSeconds * 48000);
        if (c.soundSeconds < 3.0)
            EXPECT_LT(test::Peak(sound, soundEnd + 2400), 1e-3f); // silence after the mix stopped
        else
            EXPECT_GT(test::Peak(sound, sound.size() - 4800), 0.03f); // sound up to the last picture
    }
}

TEST_F(RecorderFixture, WithoutSoundTheClipHasNoTrack)
{
    Mp4RecorderOptions o = Headless();
    o.sound = false;
    Mp4Recorder recorder(dispatcher, o);
    EXPECT_EQ(recorder.SoundTap(), nullptr);
    finished.reset();
    Begin(recorder);
    Feed(recorder, Grid(1));
    recorder.Finish([this](const Mp4RecordingResult& r) { finished = r; });
    WaitForResults();
    ASSERT_TRUE(finished && finished->ok);
    auto v = test::Probe(finished->path);
    EXPECT_EQ(v.videoStreams, 1);
    EXPECT_EQ(v.audioStreams, 0);
}

// A real clock's mixer never waits: sound the worker has not taken in time is dropped, counted,
// logged once, and the clip is still good, its track as long as the picture.
TEST_F(RecorderFixture, SoundThatComesTooFastIsDroppedAndLoggedOnce)
{
    Log::SetConsoleEnabled(false);
    const int64_t since = Log::Next();
    Mp4Recorder recorder(dispatcher, {}); // real clock
    Begin(recorder);
    std::vector<float> block(AudioTap::kBlockFrames * 2, 0.2f);
    // Far more than the ring holds, in one go: the worker cannot keep up with that.
    for (int i = 0; i < 2000 && recorder.SoundTap()->Dropped() == 0; ++i)
        recorder.SoundTap()->Push(block.data(), AudioTap::kBlockFrames);
    EXPECT_GT(recorder.SoundTap()->Dropped(), 0);
    for (double t : Grid(1)) {
        std::vector<uint8_t>* frame = nullptr;
        while (!(frame = recorder.AcquireFrame())) // a real clock's pool may be busy
            ::usleep(1000);
        Paint(*frame, 720, 1280, 0);
        recorder.SubmitFrame(frame, t);
        recorder.SoundTap()->Push(block.data(), AudioTap::kBlockFrames);
    }
    recorder.Finish([this](const Mp4RecordingResult& r) { finished = r; });
    WaitForResults();
    ASSERT_TRUE(finished && finished->ok) << (finished ? finished->error : "no result");
    EXPECT_GT(finished->soundBlocksDropped, 0);
    int warnings = 0;
    for (const auto& line : Log::Since(since))
        warnings += line.text.find("late sound blocks") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    auto v = test::Probe(finished->path);
    EXPECT_EQ(v.audioStreams, 1);
    EXPECT_NEAR(v.audioDuration, v.duration, 0.03);
}

// The ring between the audio thread and the worker: blocks keep their place in the stream, a full
// ring drops (real clock) or waits for the reader (virtual clock), a closed one takes nothing.
TEST(AudioTapTest, BlocksKeepTheirPlaceAndAFullRingDropsOrWaits)
{
    std::vector<float> samples(AudioTap::kBlockFrames * 2 * 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i);
    AudioTap tap(2, 2);
    tap.Push(samples.data(), AudioTap::kBlockFrames + 10); // two blocks: 1024 and 10 frames
    tap.Push(samples.data(), 5);                            // no room: dropped
    EXPECT_EQ(tap.Dropped(), 1);
    AudioTap::Block block;
    ASSERT_TRUE(tap.Peek(block));
    EXPECT_EQ(block.start, 0);
    EXPECT_EQ(block.frames, AudioTap::kBlockFrames);
    tap.Pop();
    ASSERT_TRUE(tap.Peek(block));
    EXPECT_EQ(block.start, AudioTap::kBlockFrames);
    EXPECT_EQ(block.frames, 10);
    EXPECT_EQ(block.samples[0], static_cast<float>(AudioTap::kBlockFrames * 2));
    tap.Pop();
    tap.Push(samples.data(), 7);
    ASSERT_TRUE(tap.Peek(block));
    EXPECT_EQ(block.start, AudioTap::kBlockFrames + 15); // after the dropped five
    tap.Pop();
    EXPECT_FALSE(tap.Peek(block));

    AudioTap waiting(2, 2, true);
    waiting.Push(samples.data(), AudioTap::kBlockFrames * 2);
    std::thread reader([&] {
        AudioTap::Block b;
        for (int taken = 0; taken < 3;) {
            if (waiting.Peek(b)) {
                waiting.Pop();
                ++taken;
            } else {
                std::this_thread::yield();
            }
        }
    });
    waiting.Push(samples.data(), 1); // waits until the reader made room
    reader.join();
    EXPECT_EQ(waiting.Dropped(), 0);
    waiting.Close();
    waiting.Push(samples.data(), AudioTap::kBlockFrames * 3); // closed: neither waits nor keeps
    EXPECT_FALSE(waiting.Peek(block));
}

// A process killed mid-recording: everything up to the last complete fragment still plays.
TEST_F(RecorderFixture, AKilledRecordingPlaysUpToItsLastFragment)
{
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MainThreadDispatcher childDispatcher;
        Mp4RecorderOptions o = Headless();
        o.poolFrames = 2;
        Mp4Recorder recorder(childDispatcher, o);
        recorder.Start(dir.path, "cut", nullptr);
        FeedWithSound(recorder, 5, [](int64_t i) { return 0.3f * std::sin(2 * 3.14159265f * 220 * static_cast<float>(i) / 48000); });
        // Every pooled frame back means the worker has encoded all of them.
        std::vector<std::vector<uint8_t>*> held;
        for (int i = 0; i < o.poolFrames; ++i)
            held.push_back(recorder.AcquireFrame());
        ::kill(::getpid(), SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto v = test::Probe(dir.path / "cut.mp4");
    ASSERT_TRUE(v.readable);
    EXPECT_GE(v.duration, 4.0 - 0.05);
    EXPECT_LE(v.duration, 5.0 + 0.05);
    // The sound plays as far as the pictures, not silent.
    ASSERT_EQ(v.audioStreams, 1);
    EXPECT_GE(v.audioDuration, 4.0 - 0.1);
    std::vector<float> sound = test::DecodeSound(dir.path / "cut.mp4");
    EXPECT_GT(test::Peak(sound, 48000 * 3, 48000 * 4), 0.2f);
}

TEST_F(RecorderFixture, ARecorderDestroyedWhileRecordingKeepsAPlayableClip)
{
    {
        // Finish is never called: leaving this scope has to complete the file.
        Mp4Recorder recorder(dispatcher, Headless());
        Begin(recorder, "quit");
        Feed(recorder, Grid(1.5));
    }
    // Callbacks still queued run after the recorder is gone, so they must not depend on it.
    dispatcher.Drain();
    EXPECT_EQ(dispatcher.PendingWork(), 0);
    auto v = test::Probe(dir.path / "quit.mp4");
    ASSERT_TRUE(v.readable);
    // The full 1.5 s must be there, unlike after a kill, where the last part may be missing.
    EXPECT_NEAR(v.duration, 1.5, 0.05);
}

} // namespace
