// Peak memory of the app while it records in the AR mode: the real binary, driven through the
// automation protocol into the AR mode and through a whole 10 s recording (the save popup
// included); the figure is the process's high-water mark of resident memory (VmHWM). It runs
// headless (virtual clock, nothing drawn during frames: the recorder draws its own pictures) and
// as a window (SDL's dummy video driver and software renderer, 540x960 and 1080x1920, real time:
// the screen is drawn every frame and the recorder takes its pictures from that drawing). The
// budget is 150 MB in every case.
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class App {
public:
    App(const fs::path& data, bool window, const std::string& windowSize)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = { std::string(WP_BINARY_DIR) + "/wobblepop", "--automation",
            "--data-dir", data.string(), "--set", "LoadingDuration=0", "--knob", "camera.permission=granted", "--knob",
            "ads.interstitial.fill=false", "--knob", "ads.direct_interstitial.fill=false", "--knob",
            "ads.app_open.fill=false" };
        if (!window)
            args.push_back("--headless");
        else
            args.insert(args.end(), { "--size", windowSize });
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        if (window)
            // The dummy video driver keeps a software frame buffer and loads no GL driver, whose
            // own memory would dwarf the app's.
            for (const char* e : { "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software" })
                env.emplace_back(e);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        _in = ::fdopen(in[1], "w");
        _out = ::fdopen(out[0], "r");
    }
    ~App()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_in)
            std::fclose(_in);
        if (_out)
            std::fclose(_out);
    }

    json Send(const json& request)
    {
        std::fputs((request.dump() + "\n").c_str(), _in);
        std::fflush(_in);
        std::string line;
        for (int c; (c = std::fgetc(_out)) != EOF && c != '\n';)
            line += static_cast<char>(c);
        return json::parse(line, nullptr, false);
    }
    bool Showing(const std::string& kind, const std::string& view)
    {
        json v = Send({ { "cmd", "views" } });
        return v.contains(kind) && v[kind].contains(view) && v[kind][view].value("showing", false);
    }
    // Sends quit and waits for the app to exit.
    void Quit()
    {
        Send({ { "cmd", "quit" } });
        if (_pid > 0)
            ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
    void Advance(double s) { Send({ { "cmd", "advance" }, { "seconds", s } }); }
    void Tap(const std::string& path) { Send({ { "cmd", "tap" }, { "path", path } }); }

    // Resident memory now and its high-water mark, in MB.
    double CurrentMB() const { return wp::bench::StatusMB(_pid, "VmRSS:"); }
    double PeakMB() const { return wp::bench::StatusMB(_pid, "VmHWM:"); }

private:
    pid_t _pid { -1 };
    FILE* _in { nullptr };
    FILE* _out { nullptr };
};

void BM_PeakMemoryWhileRecordingInAR(benchmark::State& state)
{
    for (auto _ : state) {
        fs::path data = fs::temp_directory_path() / fmt::format("wp_record_memory_{}", ::getpid());
        std::error_code ec;
        fs::remove_all(data, ec);
        const bool window = state.range(1) != 0;
        App app(data, window, state.range(2) ? "1080x1920" : "540x960");
        for (int i = 0; i < 40 && !app.Showing("popups", "IntroPopup"); ++i)
            app.Advance(0.5);
        for (int i = 0; i < 10 && app.Showing("popups", "IntroPopup"); ++i) {
            app.Tap("//IntroPopup//_btnNext");
            app.Advance(2.5);
            app.Tap("//IntroPopup//_btnStart");
            app.Advance(0.5);
        }
        app.Tap("//HomeScreen//_arButton");
        for (int i = 0; i < 20 && !app.Showing("screens", "ScreenAR"); ++i)
            app.Advance(0.5);
        if (!app.Showing("screens", "ScreenAR")) {
            state.SkipWithError("the AR mode did not open");
            return;
        }
        app.Advance(1);
        // Headless frames draw nothing; a window draws the AR screen every frame. One picture of it
        // puts what drawing it costs into the headless baseline, so the difference is the
        // recording's own.
        if (!window)
            app.Send({ { "cmd", "screenshot" }, { "file", (data / "ar.png").string() } });
        const double drawn = app.PeakMB();
        const double before = app.CurrentMB();
        if (state.range(0))
            app.Tap("//ScreenAR//_recordButton");
        app.Advance(1);
        const double oneSecondIn = app.PeakMB();
        app.Advance(9.5); // the limit stops the recording by itself
        const double tenSecondsIn = app.PeakMB();
        app.Send({ { "cmd", "settle" }, { "timeout", 20 } });
        const bool popup = app.Showing("popups", "RecordPopup");
        state.counters["peak_MB"] = app.PeakMB();
        state.counters["peak_after_1s_MB"] = oneSecondIn;
        state.counters["peak_after_10s_MB"] = tenSecondsIn;
        state.counters["before_recording_MB"] = before;
        state.counters["peak_before_recording_MB"] = drawn;
        state.counters["save_popup"] = popup ? 1 : 0;
        state.counters["within_150_MB"] = app.PeakMB() <= 150 ? 1 : 0;
        app.Quit();
        fs::remove_all(data, ec);
    }
}

} // namespace

// Arguments: 1 records, 0 spends the same 10 s in the AR mode without recording (the baseline);
// 0 headless, 1 a window; the window 540x960 (0) or 1080x1920 (1).
BENCHMARK(BM_PeakMemoryWhileRecordingInAR)
    ->Args({ 0, 0, 0 })
    ->Args({ 1, 0, 0 })
    ->Args({ 0, 1, 0 })
    ->Args({ 1, 1, 0 })
    ->Args({ 0, 1, 1 })
    ->Args({ 1, 1, 1 })
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
