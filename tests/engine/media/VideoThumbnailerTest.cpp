/*
 * Takes the first picture out of video files, either by a direct call that returns a still or an
 * error, or by a request answered later. Requests are worked off in the background, and their
 * answers run when the MainThreadDispatcher is drained, which the tests do with DrainUntilIdle.
 * The dispatcher's PendingWork ties the two together: it rises with a request and falls when that
 * is answered, cancelled or dropped with its thumbnailer. The tests declare the dispatcher first
 * so that it outlives the thumbnailer using it.
 */
#include "engine/core/MainThreadDispatcher.h"
#include "engine/media/VideoThumbnailer.h"
#include "engine/platform/FileStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace wp;

namespace {

std::filesystem::path ShippedClip(const std::string& name)
{
    return std::filesystem::path(WP_BINARY_DIR) / "content" / "videos" / name;
}

// Drains the dispatcher until nothing is pending (what a frame loop does), within a limit.
bool DrainUntilIdle(MainThreadDispatcher& dispatcher)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop ends as soon as the count is 0, with no further drain. An answer must therefore
    // stay counted until it has been delivered.
    while (dispatcher.PendingWork() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        dispatcher.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(VideoThumbnailer, FirstPictureAtTheClipsSizeOrFittedIntoABox)
{
    auto decodedFull = VideoThumbnailer::DecodeFirstFrame(ShippedClip("call_woodknocker_1.mp4"));
    ASSERT_TRUE(decodedFull) << decodedFull.error();
    const VideoStill& full = *decodedFull;
    EXPECT_EQ(full.width, 360);
    EXPECT_EQ(full.height, 640);
    EXPECT_EQ(full.rgba.size(), 360u * 640u * 4u);
    EXPECT_NEAR(full.duration, 8.0, 0.1);
    // A real picture: opaque, and not one flat colour.
    bool varied = false;
    // Walks the pixels four bytes at a time: every alpha must be 255, and one red value that
    // differs from the first is enough to show the picture is not flat.
    for (size_t i = 0; i < full.rgba.size(); i += 4) {
        ASSERT_EQ(full.rgba[i + 3], 255);
        varied = varied || full.rgba[i] != full.rgba[0];
    }
    EXPECT_TRUE(varied);

    // The tighter side decides the scale: 180/640 = 0.28125 is less than 180/360 = 0.5. The width
    // becomes 360 * 0.28125 = 101.25, which is cut to 101, and the height fills the box.
    auto decodedSmall = VideoThumbnailer::DecodeFirstFrame(ShippedClip("call_woodknocker_1.mp4"), 180, 180);
    ASSERT_TRUE(decodedSmall) << decodedSmall.error();
    const VideoStill& small = *decodedSmall;
    EXPECT_EQ(small.width, 101);
    EXPECT_EQ(small.height, 180);
    EXPECT_EQ(small.rgba.size(), 101u * 180u * 4u);
}

TEST(VideoThumbnailer, FilesWithoutAPictureSayWhy)
{
    test::TempDir dir("wp-thumbs");
    ASSERT_TRUE(FileStore::WriteAtomically(dir.path / "junk.mp4", std::string(2000, 'j')));
    // The last path is the folder itself, which exists but is no file.
    for (const auto& path : { dir.path / "missing.mp4", dir.path / "junk.mp4", dir.path }) {
        VideoStillResult still = VideoThumbnailer::DecodeFirstFrame(path);
        ASSERT_FALSE(still);
        // Searching backwards from position 0 gives 0 only if the message starts with this text;
        // the reason after it is left open.
        EXPECT_EQ(still.error().rfind("Cannot read video '" + path.string() + "': ", 0), 0u) << still.error();
    }
}

TEST(VideoThumbnailer, RequestsAnswerOnTheMainThreadInOrderAndCountAsPendingWork)
{
    MainThreadDispatcher dispatcher;
    VideoThumbnailer thumbs(dispatcher);
    std::vector<std::string> answered;
    const auto mainThread = std::this_thread::get_id();
    // The missing file sits in the middle to show that a failure neither holds up nor overtakes
    // its neighbours. Each callback takes its own copy of the name, as it runs after the loop is
    // over.
    for (const char* name : { "call_finstep_1.mp4", "missing.mp4", "call_rootstomp_1.mp4" })
        thumbs.Request(ShippedClip(name), [&, name = std::string(name)](VideoStillResult still) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            answered.push_back(name + (still ? " ok" : " error"));
        }, 90, 160);
    EXPECT_EQ(dispatcher.PendingWork(), 3);
    // Even if a decode has already finished, its answer has to wait for the drain.
    EXPECT_TRUE(answered.empty());
    ASSERT_TRUE(DrainUntilIdle(dispatcher));
    EXPECT_EQ(answered, (std::vector<std::string> { "call_finstep_1.mp4 ok", "missing.mp4 error", "call_rootstomp_1.mp4 ok" }));
}

TEST(VideoThumbnailer, NothingAnswersOnceTheThumbnailerIsGone)
{
    MainThreadDispatcher dispatcher;
    int answers = 0;
    {
        // Goes out of scope with its requests still outstanding. The drain that follows would run
        // any callback left behind, and a count that stayed up would make it time out.
        VideoThumbnailer thumbs(dispatcher);
        for (int i = 0; i < 20; ++i)
            thumbs.Request(ShippedClip("call_finstep_1.mp4"), [&](VideoStillResult) { ++answers; });
    }
    ASSERT_TRUE(DrainUntilIdle(dispatcher));
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(dispatcher.PendingWork(), 0);
}

// A cancelled request never answers, whether it was queued or being decoded, and leaves no
// pending work behind; the others answer as usual.
TEST(VideoThumbnailer, CancelledRequestsNeverAnswer)
{
    MainThreadDispatcher dispatcher;
    VideoThumbnailer thumbs(dispatcher);
    std::vector<int> answered;
    std::vector<uint64_t> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(thumbs.Request(ShippedClip("call_finstep_1.mp4"), [&answered, i](VideoStillResult) { answered.push_back(i); }, 90, 160));
    // Cancels the six even requests while the others wait their turn.
    for (int i = 0; i < 12; i += 2)
        thumbs.Cancel(ids[i]);
    thumbs.Cancel(ids[0]); // twice
    thumbs.Cancel(9999); // never asked
    // Six remain of twelve. One more is allowed for a request that was already being decoded when
    // it was cancelled.
    EXPECT_LE(dispatcher.PendingWork(), 7);
    ASSERT_TRUE(DrainUntilIdle(dispatcher));
    EXPECT_EQ(answered, (std::vector<int> { 1, 3, 5, 7, 9, 11 }));
    thumbs.Cancel(ids[1]); // already answered
    EXPECT_EQ(dispatcher.PendingWork(), 0);
}

} // namespace
