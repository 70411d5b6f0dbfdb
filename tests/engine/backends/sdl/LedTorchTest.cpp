/*
 * Points LedTorch at a made-up LED folder in a temporary directory, so that switching the torch
 * becomes a number in a text file that can be read back. MakeLed has to lay out the LEDs before
 * the torch is constructed, because the choice of LED is checked right after construction.
 * Switching on writes the chosen LED's max_brightness, switching off writes 0, and a switch that
 * succeeds also leaves one event of kind "torch" in the EventLog.
 */
#include "engine/backends/sdl/LedTorch.h"

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace wp {
namespace {

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

// A fake LED class folder: each LED a folder with brightness and max_brightness files.
void MakeLed(const std::filesystem::path& folder, const std::string& name, int max)
{
    std::filesystem::create_directories(folder / name);
    std::ofstream(folder / name / "brightness") << "0\n";
    std::ofstream(folder / name / "max_brightness") << max << "\n";
}

TEST(LedTorch, SwitchesTheFlashLedToItsMaximumAndOff)
{
    Log::SetConsoleEnabled(false);
    test::TempDir leds;
    MakeLed(leds.path, "input3::capslock", 1);
    MakeLed(leds.path, "white:flash", 255);
    EventLog events;
    LedTorch torch(events, leds.path);
    ASSERT_TRUE(torch.HasTorch());
    EXPECT_EQ(torch.Device(), leds.path / "white:flash");
    EXPECT_TRUE(torch.Switch(true));
    EXPECT_EQ(Read(leds.path / "white:flash" / "brightness"), "255");
    EXPECT_TRUE(torch.Switch(false));
    EXPECT_EQ(Read(leds.path / "white:flash" / "brightness"), "0");
    EXPECT_EQ(Read(leds.path / "input3::capslock" / "brightness"), "0") << "other LEDs are left alone";
    EXPECT_EQ(events.OfKind("torch").size(), 2u);
}

TEST(LedTorch, WithoutAnLedItSaysSoOnceAndDoesNothing)
{
    Log::SetConsoleEnabled(false);
    test::TempDir leds;
    MakeLed(leds.path, "input3::capslock", 1);
    // Taken before the torch is made, so a matching line logged earlier in the process cannot
    // satisfy the check below.
    auto mark = Log::Next();
    EventLog events;
    LedTorch torch(events, leds.path);
    EXPECT_FALSE(torch.HasTorch());
    EXPECT_TRUE(Log::Contains("No torch: no flash or torch LED under " + leds.path.string(), mark));
    EXPECT_FALSE(torch.Switch(true));
    EXPECT_TRUE(events.OfKind("torch").empty());
}

TEST(LedTorch, ARefusedWriteIsAFailureWithTheReason)
{
    Log::SetConsoleEnabled(false);
    test::TempDir leds;
    MakeLed(leds.path, "torch-led", 1);
    // A brightness that cannot be written (a folder in its place).
    std::filesystem::remove(leds.path / "torch-led" / "brightness");
    // Opening a directory for writing fails whatever the user's rights, so the refusal also
    // happens for root, who could still write to a read-only file.
    std::filesystem::create_directories(leds.path / "torch-led" / "brightness");
    EventLog events;
    LedTorch torch(events, leds.path);
    ASSERT_TRUE(torch.HasTorch());
    auto switched = torch.Switch(true);
    ASSERT_FALSE(switched);
    EXPECT_NE(switched.error().find("cannot write"), std::string::npos) << switched.error();
    EXPECT_TRUE(events.OfKind("torch").empty());
}

} // namespace
} // namespace wp
