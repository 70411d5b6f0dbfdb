// The random session of the headless soak, in the real window: the SDL build on an X display, in
// real time, driven through the automation protocol. After every step the app must still answer;
// at the end it must quit cleanly, with everything it stored (its data folder and the gallery in
// its home) readable and nothing set aside.
//
// It needs a display: scripts/soak-window runs it on an Xvfb of its own (CTest does that, label
// "window"); without one it is skipped. WP_SOAK_WINDOW_SECONDS (default 120) sets the length in
// real seconds, WP_SOAK_SEED the seed, WP_SOAK_VERBOSE=1 prints every step. Real time on a
// loaded machine is uneven, so nothing here depends on how fast frames come: only on answers.
#include "tests/support/AppProcess.h"
#include "tests/support/Monkey.h"
#include "tests/support/StoredFiles.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

using wp::test::AppProcess;
using wp::test::Monkey;

TEST(WindowSoak, MinutesOfRandomUseInTheWindowLeaveTheAppAnsweringAndItsDataReadable)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display: run it with scripts/soak-window";
    const uint64_t seed = static_cast<uint64_t>(wp::test::SoakSetting("WP_SOAK_SEED", 20261224));
    const auto length = std::chrono::duration<double>(wp::test::SoakSetting("WP_SOAK_WINDOW_SECONDS", 120));
    SCOPED_TRACE("seed " + std::to_string(seed) + " (WP_SOAK_SEED replays its choices; real time varies)");

    AppProcess app({ "--seed", std::to_string(seed), "--now", "2026-03-07T14:05:09" }, {}, AppProcess::Backend::Display);
    Monkey monkey(app, seed);
    const bool verbose = std::getenv("WP_SOAK_VERBOSE") != nullptr;
    const auto start = std::chrono::steady_clock::now();
    int steps = 0;
    try {
        while (std::chrono::steady_clock::now() - start < length) {
            std::string did = monkey.Step();
            ++steps;
            if (verbose)
                std::printf("[%.1fs] %s\n", monkey.Seconds(), did.c_str());
        }
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\nafter " << steps << " steps; the last ones:\n" << monkey.Recent();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("steps", steps);
    ASSERT_EQ(app.Quit(), 0) << monkey.Recent() << "the end of the app's log:\n" << app.ErrorOutput();

    int checked = 0;
    for (const auto& folder : { app.DataDir(), app.HomeDir() }) {
        auto stored = wp::test::CheckStoredFiles(folder);
        for (const auto& [file, why] : stored.problems)
            ADD_FAILURE() << (folder / file).string() << ": " << why;
        checked += stored.checked;
    }
    EXPECT_GT(checked, 0) << "nothing was stored at all";
    std::printf("window soak: %d steps in %.0f s of real time, %d refused commands, %d stored files read back\n", steps,
        wall, monkey.Refused(), checked);
}
