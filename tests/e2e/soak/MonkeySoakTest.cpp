// A long random session, as a bored person would poke at the app: it must keep answering, and
// at the end everything it stored must still be readable, with nothing set aside as unreadable.
// It runs 20 virtual minutes (about 15 s of wall time); WP_SOAK_MINUTES changes that and
// WP_SOAK_SEED=N replays or varies it; WP_SOAK_VERBOSE=1 prints every step.
#include "tests/support/AppProcess.h"
#include "tests/support/Monkey.h"
#include "tests/support/StoredFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using wp::test::AppProcess;
using wp::test::Monkey;

TEST(MonkeySoak, RandomTapsDragsTypingPausesAndKnobsForMinutesLeaveTheAppAnsweringAndItsDataReadable)
{
    const uint64_t seed = static_cast<uint64_t>(wp::test::SoakSetting("WP_SOAK_SEED", 20261224));
    const double seconds = 60 * wp::test::SoakSetting("WP_SOAK_MINUTES", 20);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (WP_SOAK_SEED replays it)");

    AppProcess app({ "--seed", std::to_string(seed), "--now", "2026-03-07T14:05:09" });
    Monkey monkey(app, seed);
    const bool verbose = std::getenv("WP_SOAK_VERBOSE") != nullptr;
    int steps = 0;
    try {
        while (monkey.Seconds() < seconds) {
            std::string did = monkey.Step();
            ++steps;
            if (verbose)
                std::printf("[%.1fs] %s\n", monkey.Seconds(), did.c_str());
        }
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\nafter " << steps << " steps; the last ones:\n" << monkey.Recent();
    }
    RecordProperty("steps", steps);
    // Every control of the top-most view that the session tapped took its tap.
    for (const std::string& fault : monkey.Unreached())
        ADD_FAILURE() << "unreachable: " << fault;
    const fs::path data = app.DataDir();
    app.KeepData();
    ASSERT_EQ(app.Quit(), 0) << monkey.Recent() << "the end of the app's log:\n" << app.ErrorOutput();

    auto stored = wp::test::CheckStoredFiles(data);
    for (const auto& [file, why] : stored.problems)
        ADD_FAILURE() << file << ": " << why;
    const int checked = stored.checked;
    EXPECT_GT(checked, 0) << "nothing was stored at all";
    std::error_code ec;
    fs::remove_all(data, ec);
    std::printf("soak: %d steps over %.0f s of virtual time, %d refused commands, %d stored files read back\n", steps,
        monkey.Seconds(), monkey.Refused(), checked);
}
