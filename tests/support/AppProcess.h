#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wp::test {

// The app binary started with --headless --automation and driven line by line, as the automation
// protocol intends. Each test gets its own data folder (removed at the end unless keepData).
//
//     AppProcess app({ "--set", "LoadingDuration=0" });
//     app.Send({ { "cmd", "advance" }, { "seconds", 1 } });
//     auto home = app.Find("//HomeScreen");
class AppProcess {
public:
    // Window: the SDL build (without --headless) on SDL's offscreen video and dummy audio
    // drivers, in real time.
    // Display: the SDL build in a real window on the X display of $DISPLAY (an Xvfb of its own in
    // tests: scripts/soak-window), dummy audio, real time. The desktop stays private to the run:
    // its own home (the gallery's Videos folder: HomeDir()), no session bus, and stand-ins that
    // succeed for the programs the app would start (xdg-open, the settings tools, systemctl).
    enum class Backend { Headless, Window, Display };

    explicit AppProcess(std::vector<std::string> extraArgs = {}, std::filesystem::path dataDir = {},
        Backend backend = Backend::Headless);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Sends one request and returns its reply; a dead app or a silence longer than the answer
    // timeout (60 s; 180 s on a display, where a loaded machine slows real frames) fails the test
    // with the end of the app's log.
    nlohmann::json Send(const nlohmann::json& request);
    // Sends a raw line (for malformed input tests).
    nlohmann::json SendLine(const std::string& line);
    nlohmann::json Find(const std::string& path) { return Send({ { "cmd", "find" }, { "path", path } }); }
    nlohmann::json Advance(double seconds) { return Send({ { "cmd", "advance" }, { "seconds", seconds } }); }
    nlohmann::json Tap(const std::string& path) { return Send({ { "cmd", "tap" }, { "path", path } }); }
    // Whether the view named (of kind "screens" or "popups") is showing.
    bool Showing(const std::string& kind, const std::string& view)
    {
        const nlohmann::json views = Send({ { "cmd", "views" } });
        return views.contains(kind) && views[kind].contains(view) && views[kind][view].value("showing", false);
    }
    bool Visible(const std::string& path) { return Find(path).value("visible", false); }
    // Waits for the intro and pages through it with Next and Start, as a person does.
    void PassIntro()
    {
        for (int i = 0; i < 40 && !Showing("popups", "IntroPopup"); ++i)
            Advance(0.5);
        for (int i = 0; i < 10 && Showing("popups", "IntroPopup"); ++i) {
            Tap("//IntroPopup//_btnNext");
            Advance(2.5);
            Tap("//IntroPopup//_btnStart");
            Advance(0.5);
        }
    }
    // Events of a kind since the start of the run.
    std::vector<nlohmann::json> Events(const std::string& kind);
    bool HasLog(const std::string& text);

    // Sends quit and waits for the exit status.
    int Quit();
    // Closes standard input (end of input acts like quit) and waits for the exit status.
    int CloseInput();
    // Ends the app at once with SIGKILL, as a crash or the system would (status 128 + 9).
    int Kill();
    const std::filesystem::path& DataDir() const { return _dataDir; }
    // Display: the run's private home folder (removed with the data folder); otherwise empty.
    const std::filesystem::path& HomeDir() const { return _homeDir; }
    // The last lines the app wrote to its standard error (its log, and any sanitizer report).
    std::string ErrorOutput(size_t lastLines = 40) const;
    void KeepData() { _ownsData = false; }

    static std::filesystem::path Binary();
    static std::filesystem::path NewDataDir();

private:
    int Wait();
    std::string ReadLine();
    std::vector<std::string> ChildEnvironment(Backend backend);
    int _pid { -1 };
    int _in { -1 };
    int _out { -1 };
    std::string _buffer;
    std::filesystem::path _dataDir;
    std::filesystem::path _stderrFile;
    std::filesystem::path _homeDir;
    int _answerTimeoutMs { 60'000 };
    bool _ownsData { true };
    int _exitStatus { -1 };
};

} // namespace wp::test
