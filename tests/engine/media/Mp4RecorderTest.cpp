#include "engine/core/MainThreadDispatcher.h"
#include "engine/media/Mp4Recorder.h"
#include "tests/support/Ffprobe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wp;

namespace {

// A moving colour pattern, so that the encoder has real work and frames differ.
void Paint(std::vector<uint8_t>& rgba, int width, int height, int index)
{
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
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
    std::optional<Mp4RecordingResult> started;
    std::optional<Mp4RecordingResult> finished;

    static Mp4RecorderOptions Headless()
    {
        Mp4RecorderOptions o;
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
        ASSERT_TRUE(recorder.Start(dir.path, stem, [this](const Mp4RecordingResult& r) { started = r; }));
    }

    // Frames at the given stamps (seconds since the start).
    static void Feed(Mp4Recorder& recorder, const std::vector<double>& stamps)
    {
        const auto& o = recorder.Options();
        int i = 0;
        for (double t : stamps) {
            auto* frame = recorder.AcquireFrame();
            if (!frame)
                continue;
            Paint(*frame, o.width, o.height, i++);
            recorder.SubmitFrame(frame, t);
        }
    }

    static std::vector<double> Grid(double seconds, double fps = 30, double offset = 0)
    {
        std::vector<double> t;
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
        recorder.Finish([this](const Mp4RecordingResult& r) { finished = r; });
        WaitForResults();
        EXPECT_TRUE(started.has_value());
        EXPECT_TRUE(finished.has_value());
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
    EXPECT_EQ(v.audioStreams, 0);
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
    for (int i = 0; i < 30; ++i)
        stamps.push_back(i / 30.0 + ((i % 3) - 1) * 0.004);
    stamps.push_back(29 / 30.0 + 0.001);
    for (int i = 45; i < 60; ++i)
        stamps.push_back(i / 30.0);
    auto result = Record(stamps);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.framesWritten, 45);
    EXPECT_EQ(result.framesDropped, 1);
    auto v = test::Probe(result.path);
    ASSERT_TRUE(v.readable);
    EXPECT_NEAR(v.duration, 2.0, 0.05);
    ASSERT_EQ(v.frameTimes.size(), 45u);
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
    EXPECT_EQ(recorder.AcquireFrame(), nullptr);
    EXPECT_EQ(recorder.FramesDropped(), 1);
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
    finished.reset();
    auto result = Record(Grid(1), virtualClock, "waiting");
    EXPECT_TRUE(result.ok) << result.error;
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
        Feed(recorder, Grid(5));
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
}

TEST_F(RecorderFixture, ARecorderDestroyedWhileRecordingKeepsAPlayableClip)
{
    {
        Mp4Recorder recorder(dispatcher, Headless());
        Begin(recorder, "quit");
        Feed(recorder, Grid(1.5));
    }
    dispatcher.Drain();
    EXPECT_EQ(dispatcher.PendingWork(), 0);
    auto v = test::Probe(dir.path / "quit.mp4");
    ASSERT_TRUE(v.readable);
    EXPECT_NEAR(v.duration, 1.5, 0.05);
}

} // namespace
