/*
 * Starts the app as a child process and talks to it over two pipes, one JSON line out and one JSON
 * line back. The constructor prepares the data folder, arguments and environment, then forks; Send
 * and the helpers above it write a request and block in ReadLine for its reply. Quit, CloseInput,
 * Kill and the destructor all end in Wait, which collects the exit status. The child's standard
 * error goes to a file, whose tail is added to the exceptions thrown when the app falls silent or
 * closes its output.
 */
#include "tests/support/AppProcess.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wp::test {

namespace fs = std::filesystem;

// C linkage makes this the process-wide variable, although it is declared inside a namespace.
extern "C" char** environ;

namespace {

    // Programs the window build may start; on a display of the tests they stand in and succeed, so
    // a tapped store link or settings button opens nothing on the machine that runs the tests.
    const char* const StandInPrograms[] = { "xdg-open", "gnome-control-center", "systemsettings", "xfce4-settings-manager",
        "systemctl" };

    // The script exits with 0 whatever its arguments are. It needs the execute permission to be
    // started by name, hence owner_all.
    void WriteStandIn(const fs::path& file)
    {
        std::ofstream(file) << "#!/bin/sh\nexit 0\n";
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
    }

} // namespace

fs::path AppProcess::Binary() { return fs::path(WP_BINARY_DIR) / "wobblepop"; }

fs::path AppProcess::NewDataDir()
{
    // The process id separates parallel test runs and the counter separates the folders of one
    // run: process 4242 gets wp-e2e-4242-0, then wp-e2e-4242-1. A leftover folder of the same name
    // is emptied first.
    static std::atomic<int> counter { 0 };
    auto dir = fs::temp_directory_path() / ("wp-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

AppProcess::AppProcess(std::vector<std::string> extraArgs, fs::path dataDir, Backend backend)
{
    _dataDir = dataDir.empty() ? NewDataDir() : dataDir;
    // Only a folder made here is removed at the end. One passed in stays, so a second run can
    // start on the data of the first.
    _ownsData = dataDir.empty();
    std::vector<std::string> args = { Binary().string(), "--headless", "--automation", "--data-dir", _dataDir.string() };
    // Position 1 is --headless, right after the program path. Keep the two in step when the list
    // above changes.
    if (backend != Backend::Headless)
        args.erase(args.begin() + 1);
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // Built before the fork: the child only redirects and starts the app.
    std::vector<std::string> environment = ChildEnvironment(backend);
    // The pointers refer into the strings of environment, and those of argv into args. Neither
    // list may change before execve, and both arrays must end with a null pointer.
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int toChild[2], fromChild[2];
    // Close-on-exec leaves the app with just the copies dup2 makes on 0 and 1. If it also
    // inherited the write end of its own input, CloseInput would never reach it as end of input.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The app's log goes to its standard error; keep it beside the run instead of in the test output.
    _stderrFile = fs::temp_directory_path() / (_dataDir.filename().string() + ".stderr");
    _pid = ::fork();
    // If execve fails, _exit ends the child at once without running the test program's exit
    // handlers, and Wait then reports 127.
    if (_pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        int err = ::open(_stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err >= 0)
            ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // With the child's ends closed on this side, a read from _out reports end of file once the app
    // is gone instead of blocking.
    _in = toChild[1];
    _out = fromChild[0];
    ::signal(SIGPIPE, SIG_IGN);
}

// Copies the current environment into a map, so that a setting replaces an inherited one rather
// than appearing twice. For a display it also sets the answer timeout and _homeDir, which is built
// from _dataDir, so that must be set before the call.
std::vector<std::string> AppProcess::ChildEnvironment(Backend backend)
{
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        // Splits at the first equals sign only: A=b=c becomes key A with value b=c.
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    if (backend == Backend::Window) {
        env["SDL_VIDEODRIVER"] = "offscreen";
        env["SDL_AUDIODRIVER"] = "dummy";
    } else if (backend == Backend::Display) {
        if (env["DISPLAY"].empty())
            throw std::runtime_error("no X display: run under scripts/soak-window (or set DISPLAY)");
        _answerTimeoutMs = 180'000;
        _homeDir = _dataDir.string() + "-home";
        const fs::path bin = _homeDir / "bin", runtime = _homeDir / "run";
        fs::create_directories(bin);
        fs::create_directories(runtime);
        // The XDG rules want the runtime folder to be accessible to its owner alone.
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        for (const char* program : StandInPrograms)
            WriteStandIn(bin / program);
        env["SDL_VIDEODRIVER"] = "x11";
        env["SDL_AUDIODRIVER"] = "dummy";
        env["HOME"] = _homeDir.string();
        env["XDG_RUNTIME_DIR"] = runtime.string();
        env["PATH"] = bin.string() + ":" + (env["PATH"].empty() ? "/usr/bin:/bin" : env["PATH"]);
        env["WOBBLEPOP_SYSTEMD_UNIT_DIR"] = (_homeDir / "systemd").string();
        env["WOBBLEPOP_SYSTEMCTL"] = (bin / "systemctl").string();
        // Without the XDG folder variables, programs fall back to the defaults below the private
        // HOME. The others would lead to the real desktop session or browser.
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_VIDEOS_DIR", "DBUS_SESSION_BUS_ADDRESS",
                 "WAYLAND_DISPLAY", "BROWSER" })
            env.erase(name);
    }
    std::vector<std::string> out;
    for (auto& [key, value] : env)
        out.push_back(key + "=" + value);
    return out;
}

std::string AppProcess::ErrorOutput(size_t lastLines) const
{
    std::ifstream in(_stderrFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string text;
    // The size is compared before subtracting because size_t cannot go below zero. With 100 lines
    // and a limit of 40 it starts at index 60; with 10 lines it starts at 0.
    for (size_t i = lines.size() > lastLines ? lines.size() - lastLines : 0; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

int AppProcess::Kill()
{
    // The check matters: kill with -1 would signal every process the user may signal. After an
    // earlier Wait nothing is sent and the stored status is returned.
    if (_pid > 0)
        ::kill(_pid, SIGKILL);
    return Wait();
}

AppProcess::~AppProcess()
{
    // The app is ended and reaped before its folders are removed, so it can no longer write into
    // them.
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        Wait();
    }
    if (_in >= 0)
        ::close(_in);
    if (_out >= 0)
        ::close(_out);
    // The error_code overloads keep a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove(_stderrFile, ec);
    if (_ownsData) {
        fs::remove_all(_dataDir, ec);
        if (!_homeDir.empty())
            fs::remove_all(_homeDir, ec);
    }
}

// Returns one line without its newline. A read may bring part of a line or several, so the rest
// stays in _buffer for the next call. The timeout applies to each wait for data, not to the whole
// line.
std::string AppProcess::ReadLine()
{
    for (;;) {
        auto nl = _buffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = _buffer.substr(0, nl);
            _buffer.erase(0, nl + 1);
            return line;
        }
        pollfd p { _out, POLLIN, 0 };
        int r = ::poll(&p, 1, _answerTimeoutMs);
        if (r <= 0)
            throw std::runtime_error("the app did not answer within " + std::to_string(_answerTimeoutMs / 1000)
                + " s; the end of its log:\n" + ErrorOutput());
        char chunk[65536];
        ssize_t n = ::read(_out, chunk, sizeof chunk);
        if (n <= 0)
            throw std::runtime_error("the app closed its output; the end of its log:\n" + ErrorOutput());
        _buffer.append(chunk, static_cast<size_t>(n));
    }
}

nlohmann::json AppProcess::SendLine(const std::string& line)
{
    std::string data = line + "\n";
    // SIGPIPE is ignored since the constructor, so writing to a dead app fails here and becomes an
    // exception instead of ending the test program.
    if (::write(_in, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
        throw std::runtime_error("the app's input is closed");
    return nlohmann::json::parse(ReadLine());
}

nlohmann::json AppProcess::Send(const nlohmann::json& request) { return SendLine(request.dump()); }

std::vector<nlohmann::json> AppProcess::Events(const std::string& kind)
{
    std::vector<nlohmann::json> out;
    auto reply = Send({ { "cmd", "events" }, { "since", 0 } });
    for (auto& e : reply["events"])
        if (e["kind"] == kind)
            out.push_back(e);
    return out;
}

bool AppProcess::HasLog(const std::string& text)
{
    auto reply = Send({ { "cmd", "logs" }, { "since", 0 } });
    for (auto& l : reply["lines"])
        if (l["text"] == text)
            return true;
    return false;
}

// Can be called again: once the child is reaped, _pid is -1 and the stored status is returned. A
// normal exit gives its own code, a signal gives 128 plus its number, so SIGKILL (9) gives 137.
int AppProcess::Wait()
{
    if (_pid <= 0)
        return _exitStatus;
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
    _exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return _exitStatus;
}

int AppProcess::Quit()
{
    // Send also waits for the reply to quit, so the app has to answer before it exits.
    Send({ { "cmd", "quit" } });
    return Wait();
}

int AppProcess::CloseInput()
{
    ::close(_in);
    // Keeps the destructor from closing the same number again, which may belong to another file by
    // then.
    _in = -1;
    return Wait();
}

} // namespace wp::test
