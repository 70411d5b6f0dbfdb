// Process start to the first drawn frame of the home scene, with a zero loading duration: the app
// is started in a window (SDL's dummy video driver and software renderer: a window draws and
// presents every frame, headless draws nothing), asked for its state until the home scene is
// active, and timed on the wall clock from the fork to that reply. A window answers commands
// between whole frames, so the frame that made the home scene active has been drawn by then.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class App {
public:
    explicit App(const std::string& dataDir)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            std::abort();
        _pid = fork();
        if (_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0)
                dup2(quiet, 2);
            close(in[1]);
            close(out[0]);
            std::string bin = std::string(WP_BINARY_DIR) + "/wobblepop";
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Reminder timers and the gallery of a window app go to the benchmark's folder.
            setenv("HOME", dataDir.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dataDir + "/.config").c_str(), 1);
            setenv("WOBBLEPOP_SYSTEMCTL", "/bin/true", 1);
            execl(bin.c_str(), bin.c_str(), "--automation", "--data-dir", dataDir.c_str(), "--set", "LoadingDuration=0",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        _in = in[1];
        _out = out[0];
    }
    ~App()
    {
        Send(R"({"cmd":"quit"})");
        close(_in);
        close(_out);
        waitpid(_pid, nullptr, 0);
    }
    nlohmann::json Send(const std::string& line)
    {
        std::string data = line + "\n";
        if (write(_in, data.data(), data.size()) < 0)
            return {};
        std::string reply;
        char c;
        while (read(_out, &c, 1) == 1 && c != '\n')
            reply += c;
        return reply.empty() ? nlohmann::json {} : nlohmann::json::parse(reply);
    }

private:
    pid_t _pid { -1 };
    int _in { -1 };
    int _out { -1 };
};

void BM_StartToHomeScene(benchmark::State& state)
{
    auto dir = std::filesystem::temp_directory_path() / ("wp-startup-bench-" + std::to_string(getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        auto start = std::chrono::steady_clock::now();
        App app(dir.string());
        for (int i = 0; i < 6000; ++i) {
            if (app.Send(R"({"cmd":"state"})").value("scene", std::string()) == "Home_Wobblepop_AR")
                break;
        }
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartToHomeScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
