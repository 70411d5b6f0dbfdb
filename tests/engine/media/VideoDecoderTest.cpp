/*
 * Decodes a built video to its end, past it and again from the start, then checks how unusable
 * files are refused. Next() has three outcomes: an error, false at the end of the stream, or true
 * with the frame filled in, so the tests check the outer result before the inner flag. The refusal
 * test gives the same paths to VideoDecoder::Open and ProbeVideoFile and compares each one's
 * wording.
 */
#include "engine/media/VideoDecoder.h"
#include "engine/media/VideoProbe.h"
#include "engine/platform/FileStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

// Takes a path relative to the content folder of the build tree; an absolute one would replace the
// whole prefix.
std::filesystem::path BuiltContent(const std::string& path)
{
    return std::filesystem::path(WP_BINARY_DIR) / "content" / path;
}

TEST(VideoDecoder, ReadsEveryPictureInOrderEndsCleanlyAndRewinds)
{
    VideoDecoderOptions options;
    options.threads = 1;
    auto opened = VideoDecoder::Open(BuiltContent("videos/call_woodknocker_1.mp4"), options);
    ASSERT_TRUE(opened) << opened.error();
    VideoDecoder& decoder = **opened;
    EXPECT_EQ(decoder.Info().width, 360);
    EXPECT_EQ(decoder.Info().height, 640);
    EXPECT_NEAR(decoder.Info().duration, 8.0, 0.1);

    VideoFrame frame;
    int pictures = 0;
    // Starts below zero so that a first picture at time 0 passes the strictly increasing check.
    double last = -1;
    for (;;) {
        auto got = decoder.Next(frame);
        ASSERT_TRUE(got) << got.error();
        if (!*got)
            break;
        EXPECT_GT(frame.time, last);
        last = frame.time;
        ++pictures;
    }
    // The count follows from the file's own rate, give or take two pictures: 30 fps would mean 238
    // to 242.
    EXPECT_NEAR(pictures, 8.0 * decoder.Info().frameRate, 2);
    // The end stays the end, never an error.
    auto again = decoder.Next(frame);
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE(*again);

    auto back = decoder.Rewind();
    ASSERT_TRUE(back) << back.error();
    auto first = decoder.Next(frame);
    ASSERT_TRUE(first && *first);
    EXPECT_NEAR(frame.time, 0.0, 1e-6);
}

// The decoder and the download check refuse the same files, each in its own words.
TEST(VideoDecoder, FilesThatAreNoVideoSayWhyAsTheProbeDoes)
{
    test::TempDir dir("wp-decoder");
    ASSERT_TRUE(FileStore::WriteAtomically(dir.path / "junk.mp4", std::string(2000, 'j')));
    struct Case {
        std::filesystem::path path;
        const char* decoderSays; // a prefix
        const char* probeSays;
    };
    const Case cases[] = {
        { dir.path / "missing.mp4", "No such file or directory", "not a video file (No such file or directory)" },
        { dir.path, "Is a directory", "not a video file (" },
        { dir.path / "junk.mp4", "not a video file (", "not a video file (" },
        // A sound file opens, but holds no pictures; the probe takes no WAV container at all.
        { BuiltContent("sounds/Bubble_Walk.wav"), "no video stream", "not a video file (" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto decoder = VideoDecoder::Open(c.path);
        ASSERT_FALSE(decoder);
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // message begins with the expected text.
        EXPECT_EQ(decoder.error().rfind(c.decoderSays, 0), 0u) << decoder.error();
        auto probed = ProbeVideoFile(c.path);
        ASSERT_FALSE(probed);
        EXPECT_EQ(probed.error().rfind(c.probeSays, 0), 0u) << probed.error();
    }
    // The counterpart to the refusals: the probe does accept a real video.
    EXPECT_TRUE(ProbeVideoFile(BuiltContent("videos/call_woodknocker_1.mp4")));
}

} // namespace
