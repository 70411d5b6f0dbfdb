/*
 * Checks how camera pictures pass from a publisher to a reader, and how a picture ends by failure
 * or by stop. Published buffers wait until the reader asks for Version, which takes in the newest
 * and drops the rest.
 */
#include "engine/platform/LiveCameraPicture.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace wp {
namespace {

LiveCameraPicture::Options Small() { return { .deviceName = "Cam", .width = 2, .height = 2 }; }

std::vector<uint8_t> Filled(LiveCameraPicture& picture, uint8_t value)
{
    auto buffer = picture.Acquire();
    std::fill(buffer.begin(), buffer.end(), value);
    return buffer;
}

TEST(LiveCameraPicture, TheNewestPictureIsTakenInAndUnseenOnesAreDropped)
{
    LiveCameraPicture picture(Small());
    EXPECT_EQ(picture.Pixels(), nullptr) << "no picture yet: nothing to show, not black";
    uint64_t start = picture.Version();
    picture.Publish(Filled(picture, 1));
    picture.Publish(Filled(picture, 2));
    // Two buffers arrived before the reader looked, so the version moves by one, not two, although
    // PublishedCount below still counts both.
    EXPECT_EQ(picture.Version(), start + 1);
    ASSERT_NE(picture.Pixels(), nullptr);
    EXPECT_EQ(picture.Pixels()[0], 2);
    EXPECT_EQ(picture.Version(), start + 1) << "nothing new";
    picture.Publish(std::vector<uint8_t>(3, 9)); // too small: ignored
    EXPECT_EQ(picture.Version(), start + 1);
    EXPECT_EQ(picture.PublishedCount(), 2u);
}

TEST(LiveCameraPicture, StopRunsTheStopActionOnceAndFailureIsLoggedOnce)
{
    Log::SetConsoleEnabled(false);
    // Lives outside the block so that it is read after the picture is destroyed; a stop action run
    // again by the destructor would be counted.
    int stops = 0;
    {
        LiveCameraPicture picture(Small());
        picture.SetStopAction([&] { ++stops; });
        auto mark = Log::Next();
        picture.Fail("unplugged");
        picture.Fail("later reason");
        EXPECT_FALSE(picture.IsPlaying());
        EXPECT_TRUE(picture.Failed());
        int lines = 0;
        for (auto& line : Log::Since(mark))
            lines += line.text == "Camera \"Cam\" stopped sending pictures: unplugged";
        EXPECT_EQ(lines, 1);
        picture.Stop();
        picture.Stop();
        EXPECT_TRUE(picture.StopRequested());
    }
    EXPECT_EQ(stops, 1) << "dropping the picture after Stop does not stop twice";
}

} // namespace
} // namespace wp
