// Memory growth over a long random session: the seeded monkey of the soak test (taps, drags,
// holds, typing, pauses, knob flips across every screen) drives the real headless binary, which
// also draws a picture every few seconds as a window would. Resident memory is read after the
// first virtual minute and at the end; the budget is growth ≤ 2 MB over 60 virtual minutes
// (WP_SOAK_MINUTES=60). The growth is also given split into anonymous memory and file pages, and
// as the rise of the anonymous floor (first against last ten minutes). WP_SOAK_MINUTES (default
// 20) and WP_SOAK_SEED vary the run.
#include "bench/BenchSupport.h"
#include "tests/support/AppProcess.h"
#include "tests/support/Monkey.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr double kGrowthBudgetMB = 2;

double EnvNumber(const char* name, double fallback)
{
    const char* v = std::getenv(name);
    char* end = nullptr;
    const double d = v && *v ? std::strtod(v, &end) : 0;
    return end && *end == '\0' && d > 0 ? d : fallback;
}

// The app is this process's only child.
pid_t AppPid()
{
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t parent = 0;
        if (stat >> pid >> comm >> state >> parent && parent == ::getpid() && comm == "(wobblepop)")
            return static_cast<pid_t>(std::stol(pid));
    }
    return -1;
}

void BM_SoakMemoryGrowth(benchmark::State& state)
{
    const auto seed = static_cast<uint64_t>(EnvNumber("WP_SOAK_SEED", 20261224));
    const double seconds = 60 * EnvNumber("WP_SOAK_MINUTES", 20);
    for (auto _ : state) {
        wp::test::AppProcess app({ "--seed", std::to_string(seed), "--now", "2026-03-07T14:05:09" });
        const pid_t pid = AppPid();
        if (pid < 0) {
            state.SkipWithError("the app did not start");
            return;
        }
        const fs::path picture = app.DataDir().parent_path() / (app.DataDir().filename().string() + "-frame.png");
        wp::test::Monkey monkey(app, seed);
        double afterFirstMinute = 0, anonAfterFirstMinute = 0, fileAfterFirstMinute = 0, nextPicture = 0;
        double nextTrace = 600;
        // The lowest anonymous memory over the first and the last ten minutes: the screen open at
        // one moment (a call popup, a playing video) moves a single reading by several MB, while
        // a store that grows without bound lifts the floor.
        double firstFloor = 1e9, lastFloor = 1e9;
        int steps = 0;
        try {
            while (monkey.Seconds() < seconds) {
                monkey.Step();
                ++steps;
                if (monkey.Seconds() >= nextPicture) {
                    app.Send({ { "cmd", "screenshot" }, { "file", picture.string() } });
                    nextPicture = monkey.Seconds() + 5;
                }
                if (afterFirstMinute == 0 && monkey.Seconds() >= 60) {
                    afterFirstMinute = wp::bench::StatusMB(pid, "VmRSS:");
                    anonAfterFirstMinute = wp::bench::StatusMB(pid, "RssAnon:");
                    fileAfterFirstMinute = wp::bench::StatusMB(pid, "RssFile:");
                }
                if (monkey.Seconds() >= 60) {
                    const double anon = wp::bench::StatusMB(pid, "RssAnon:");
                    if (monkey.Seconds() < 660)
                        firstFloor = std::min(firstFloor, anon);
                    if (monkey.Seconds() >= seconds - 600)
                        lastFloor = std::min(lastFloor, anon);
                }
                // Where the growth happens: a steady climb is a store without a bound, a step a
                // screen or a library seen for the first time.
                if (monkey.Seconds() >= nextTrace) {
                    fmt::print(stderr, "{:4.0f} min: {:.1f} MB ({:.1f} anonymous, {:.1f} file)\n", monkey.Seconds() / 60,
                        wp::bench::StatusMB(pid, "VmRSS:"), wp::bench::StatusMB(pid, "RssAnon:"),
                        wp::bench::StatusMB(pid, "RssFile:"));
                    nextTrace += 600;
                }
            }
        } catch (const std::exception& e) {
            state.SkipWithError((std::string("the app stopped answering: ") + e.what()).c_str());
            return;
        }
        const double atEnd = wp::bench::StatusMB(pid, "VmRSS:");
        state.counters["after_first_minute_MB"] = afterFirstMinute;
        state.counters["at_end_MB"] = atEnd;
        state.counters["growth_MB"] = atEnd - afterFirstMinute;
        // Anonymous memory is the app's own (heap, GL buffers); file pages are libraries' code
        // and data mapped in as new paths first run.
        state.counters["anon_growth_MB"] = wp::bench::StatusMB(pid, "RssAnon:") - anonAfterFirstMinute;
        if (seconds >= 1260)
            state.counters["anon_floor_growth_MB"] = lastFloor - firstFloor;
        state.counters["file_growth_MB"] = wp::bench::StatusMB(pid, "RssFile:") - fileAfterFirstMinute;
        state.counters["growth_budget_MB"] = kGrowthBudgetMB;
        state.counters["within_budget"] = atEnd - afterFirstMinute <= kGrowthBudgetMB ? 1 : 0;
        state.counters["peak_MB"] = wp::bench::StatusMB(pid, "VmHWM:");
        state.counters["virtual_minutes"] = monkey.Seconds() / 60;
        state.counters["steps"] = steps;
        // The app's records of what it did as the protocol gives them: all of them, the older ones read back
        // from the spill files.
        const auto events = app.Send({ { "cmd", "events" }, { "since", 0 } });
        const auto logs = app.Send({ { "cmd", "logs" }, { "since", 0 } });
        state.counters["events_kept"] = static_cast<double>(events["events"].size());
        state.counters["events_next"] = events.value("next", 0.0);
        state.counters["log_lines_kept"] = static_cast<double>(logs["lines"].size());
        app.Quit();
        std::error_code ec;
        fs::remove(picture, ec);
    }
}

} // namespace

BENCHMARK(BM_SoakMemoryGrowth)->Unit(benchmark::kSecond)->Iterations(1);
