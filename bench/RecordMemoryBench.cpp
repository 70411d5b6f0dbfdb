// Peak memory of the app while it records in the AR mode: the real binary, driven through the
// automation protocol into the AR mode and through a whole 10 s recording (the save popup
// included); the figure is the process's high-water mark of resident memory (VmHWM). It runs
// headless (virtual clock, nothing drawn during frames: the recorder draws its own pictures) and
// as a window (SDL's dummy video driver and software renderer, 540x960 and 1080x1920, real time:
// the screen is drawn every frame and the recorder takes its pictures from that drawing). The
// budget is 150 MB in every case.
//
// The album of 0 / 10 / 100 / 1,000 recordings (copies of one short clip the recorder makes, found
// by the app's start-up probe of its data folder): how long the frames that open it take (the
// tap's two frames, the album shown in the second, less two plain frames), the worst of the 60
// frames after it (while the first stills come in), and the resident memory once its stills are
// in, against the empty album's. Budgets: 50 ms to open, 20 MB above the empty album.
#include "bench/BenchSupport.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/media/Mp4Recorder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>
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

// Runs the app as a child process with pipes on its standard input and output, and talks to it in
// lines of JSON, one reply read for each request. The benchmark steps the app's clock with those
// requests, first past the intro, then into the AR screen, then through the recording time. Memory
// is read from the child's /proc status file, so the benchmark's own memory stays out of the
// figures. Each iteration starts a new process, because a high-water mark never falls and would
// carry over.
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
        // Stdio holds back data written to a pipe, so without the flush the app would not see the
        // request and the read below would wait forever.
        std::fflush(_in);
        std::string line;
        for (int c; (c = std::fgetc(_out)) != EOF && c != '\n';)
            line += static_cast<char>(c);
        // With exceptions off, a broken or empty reply gives a discarded value, on which
        // contains() is false; Showing then answers false.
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
        // Tells the destructor that the child is already reaped. Memory must be read before this,
        // since StatusMB needs the live process id.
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

// Through the intro into the AR mode, as a person goes; false when the AR screen did not open.
bool EnterAR(App& app)
{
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
    return app.Showing("screens", "ScreenAR");
}

void BM_PeakMemoryWhileRecordingInAR(benchmark::State& state)
{
    for (auto _ : state) {
        fs::path data = fs::temp_directory_path() / fmt::format("wp_record_memory_{}", ::getpid());
        std::error_code ec;
        fs::remove_all(data, ec);
        const bool window = state.range(1) != 0;
        App app(data, window, state.range(2) ? "1080x1920" : "540x960");
        if (!EnterAR(app)) {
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

// A short clip as the recorder writes it (720x1280, 0.5 s), in folder.
fs::path MakeClip(const fs::path& folder)
{
    wp::MainThreadDispatcher dispatcher;
    std::optional<wp::Mp4RecordingResult> done;
    {
        wp::Mp4Recorder recorder(dispatcher, { .waitForFreeFrame = true });
        recorder.Start(folder, "clip", nullptr);
        for (int i = 0; i < 15; ++i) {
            auto* frame = recorder.AcquireFrame();
            for (size_t p = 0; p < frame->size(); ++p)
                (*frame)[p] = static_cast<uint8_t>((p / 4 / 720 + i * 8) & 0xff);
            recorder.SubmitFrame(frame, i / 30.0);
        }
        recorder.Finish([&](const wp::Mp4RecordingResult& r) { done = r; });
        for (int i = 0; i < 20000 && !done; ++i) {
            dispatcher.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return done && done->ok ? done->path : fs::path {};
}

void BM_AlbumOpening(benchmark::State& state)
{
    // The empty album's memory, per mode, from the first case of that mode.
    static std::map<int, double> emptyMB;
    const int clips = static_cast<int>(state.range(0));
    const bool window = state.range(1) != 0;
    for (auto _ : state) {
        fs::path data = fs::temp_directory_path() / fmt::format("wp_album_memory_{}", ::getpid());
        std::error_code ec;
        fs::remove_all(data, ec);
        fs::create_directories(data / "work");
        const fs::path clip = MakeClip(data / "work");
        if (clip.empty()) {
            state.SkipWithError("no clip");
            return;
        }
        for (int i = 0; i < clips; ++i)
            fs::copy_file(clip, data / fmt::format("recording_2026_01_01_00_00_00_{:03}.mp4", i));
        fs::remove_all(data / "work", ec);

        App app(data, window, "540x960");
        if (!EnterAR(app)) {
            state.SkipWithError("the AR mode did not open");
            return;
        }
        app.Send({ { "cmd", "settle" }, { "timeout", 60 } });
        app.Advance(0.5);
        // In a window frames keep to the display's pace: two plain frames are what the tap's two
        // would take without the album, and the difference is the opening's own cost.
        auto msSince = [](std::chrono::steady_clock::time_point t) {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
        };
        const auto plain = std::chrono::steady_clock::now();
        app.Send({ { "cmd", "frames" }, { "n", 2 } });
        const double twoFramesMs = msSince(plain);
        const auto start = std::chrono::steady_clock::now();
        app.Tap("//ScreenAR//_albumButton");
        const double openMs = msSince(start);
        const bool shown = app.Showing("screens", "AlbumRecordScreen");
        // The frames while the first stills come in (each one put on its texture).
        double worstMs = 0;
        for (int i = 0; i < 60; ++i) {
            const auto frame = std::chrono::steady_clock::now();
            app.Send({ { "cmd", "frames" }, { "n", 1 } });
            worstMs = std::max(worstMs, msSince(frame));
        }
        app.Send({ { "cmd", "settle" }, { "timeout", 60 } });
        app.Advance(0.5);
        const double rss = app.CurrentMB();
        if (clips == 0)
            emptyMB[window] = rss;
        state.counters["open_ms"] = openMs;
        state.counters["two_plain_frames_ms"] = twoFramesMs;
        state.counters["worst_of_next_60_frames_ms"] = worstMs;
        state.counters["open_cost_ms"] = openMs - twoFramesMs;
        state.counters["album_shown"] = shown ? 1 : 0;
        state.counters["rss_MB"] = rss;
        state.counters["peak_MB"] = app.PeakMB();
        if (emptyMB.count(window)) {
            state.counters["above_empty_MB"] = rss - emptyMB[window];
            state.counters["within_budget"] = openMs - twoFramesMs <= 50 && rss - emptyMB[window] <= 20 ? 1 : 0;
        }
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

// Arguments: recordings in the album; 0 headless, 1 a 540x960 window. The empty album of each
// mode runs first: it is the baseline of the others.
BENCHMARK(BM_AlbumOpening)
    ->Args({ 0, 0 })
    ->Args({ 10, 0 })
    ->Args({ 100, 0 })
    ->Args({ 1000, 0 })
    ->Args({ 0, 1 })
    ->Args({ 10, 1 })
    ->Args({ 100, 1 })
    ->Args({ 1000, 1 })
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
