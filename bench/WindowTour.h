#pragma once
// The demo tour run by the real app in a window (SDL's dummy video driver and software renderer,
// no sound device), in a child process of its own: SDL starts and ends once per process, and
// whatever the child sets up before SDL starts (memory functions) is its own. Benchmarks wrap the
// tour's screenshot command to time the screens it reaches.
#include "app/AppSetup.h"
#include "engine/automation/CommandRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace wp::bench {

// The screen a tour screenshot shows: its file's name without the number in front.
inline std::string TourScreenName(const nlohmann::json& screenshotRequest)
{
    std::string name = std::filesystem::path(screenshotRequest.value("file", std::string())).stem().string();
    if (auto dash = name.find('-'); dash != std::string::npos)
        name = name.substr(dash + 1);
    return name;
}

struct WindowTourResult {
    int status { -1 };                // the app's exit status (128 + signal when it was killed)
    std::vector<nlohmann::json> rows; // what the child wrote, one JSON object a line
    std::filesystem::path log;        // the app's log (gone once the work folder is removed)
};

// Runs the tour at width x height under `work` (emptied first) in a child process. In the child,
// `before` runs first (before SDL starts), then the app with `commands` adding to or wrapping its
// automation commands; each gets the file to write result lines to.
inline WindowTourResult RunWindowTour(int width, int height, const std::filesystem::path& work,
    const std::function<void()>& before, const std::function<void(CommandRegistry&, std::FILE* out)>& commands)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "tour", ec);
    const fs::path results = work / "results.jsonl";
    WindowTourResult result;
    result.log = work / "tour.log";
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* out = std::fopen(results.c_str(), "w");
        std::FILE* log = std::freopen(result.log.c_str(), "w", stderr);
        (void)log;
        std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        if (!out)
            ::_exit(99);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // What a window app keeps in the user's home (reminder timers, the gallery) goes to the
        // benchmark's own folder.
        const fs::path home = work / "home";
        fs::create_directories(home / ".config");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("WOBBLEPOP_SYSTEMCTL", "/bin/true", 1);
        if (before)
            before();
        AppOptions options;
        options.seed = 1;
        options.now = "2026-03-07T14:05:09";
        options.dataDir = (work / "data").string();
        options.tourDir = (work / "tour").string();
        options.windowSize = fmt::format("{}x{}", width, height);
        options.sizeGiven = true;
        ::_exit(RunApp(options, [&](CommandRegistry& registry) { commands(registry, out); }));
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    std::ifstream in(results);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            result.rows.push_back(nlohmann::json::parse(line));
    return result;
}

} // namespace wp::bench
