// Peak memory of the app over the whole demo tour: the real binary, headless, walks every screen
// and writes its screenshots (--tour), at the reference size and at the window's size. The figure
// is the child's high-water mark of resident memory as the kernel counts it when it exits
// (wait4's ru_maxrss), shared libraries included; the budget is 150 MB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double kBudgetMB = 150;

struct TourRun {
    bool ok { false };
    double peakMB { 0 };
    int screenshots { 0 };
    bool reachedRecording { false };
};

TourRun RunTour(int width, int height, const fs::path& work)
{
    TourRun run;
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "tour", ec);
    // A fixed seed and clock: the same walk every time (one in which no random call rings into
    // the middle of a walk and cuts the tour short).
    std::vector<std::string> args = { std::string(WP_BINARY_DIR) + "/wobblepop", "--headless", "--seed", "1", "--now",
        "2026-03-07T14:05:09", "--data-dir", (work / "data").string(), "--tour", (work / "tour").string(), "--size",
        fmt::format("{}x{}", width, height) };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (work / "tour.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024; // kilobytes on Linux
    for (const auto& entry : fs::directory_iterator(work / "tour", ec)) {
        run.screenshots += entry.path().extension() == ".png";
        run.reachedRecording |= entry.path().filename().string().find("-recording.png") != std::string::npos;
    }
    return run;
}

void BM_TourPeakMemory(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const fs::path work = fs::temp_directory_path() / fmt::format("wp_tour_memory_{}_{}x{}", ::getpid(), width, height);
    TourRun run;
    for (auto _ : state)
        run = RunTour(width, height, work);
    if (!run.ok) {
        state.SkipWithError(("the tour failed; its log: " + (work / "tour.log").string()).c_str());
        return;
    }
    // The recording in the AR mode is where memory peaks: a tour that never got there says
    // nothing about the budget.
    if (!run.reachedRecording) {
        state.SkipWithError(fmt::format("the tour stopped short of the recording ({} pictures); its log: {}", run.screenshots,
            (work / "tour.log").string()).c_str());
        return;
    }
    state.counters["peak_MB"] = run.peakMB;
    state.counters["budget_MB"] = kBudgetMB;
    state.counters["within_budget"] = run.peakMB <= kBudgetMB ? 1 : 0;
    state.counters["screenshots"] = run.screenshots;
    std::error_code ec;
    fs::remove_all(work, ec);
}

} // namespace

BENCHMARK(BM_TourPeakMemory)->Args({ 1080, 1920 })->Args({ 540, 960 })->Unit(benchmark::kSecond)->Iterations(1);
