/*
 * Runs the app as a child process and talks to it over two pipes: a request line goes to its
 * standard input and a reply line comes back from its standard output. SendLine writes and then
 * blocks in ReadLine, which keeps requests and replies in step. Every way of ending the app leads
 * to Wait, which reaps the child once and remembers its status for later calls.
 */
#include "tests/support/AppProcess.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wp::test {

namespace fs = std::filesystem;

fs::path AppProcess::Binary() { return fs::path(WP_BINARY_DIR) / "wobblepop"; }

fs::path AppProcess::NewDataDir()
{
    static std::atomic<int> counter { 0 };
    // The process id separates test programs running side by side, the counter separates folders
    // within one. Leftovers under a reused id are removed first.
    auto dir = fs::temp_directory_path() / ("wp-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

AppProcess::AppProcess(std::vector<std::string> extraArgs, fs::path dataDir, Backend backend)
{
    _dataDir = dataDir.empty() ? NewDataDir() : dataDir;
    _ownsData = dataDir.empty();
    std::vector<std::string> args = { Binary().string(), "--headless", "--automation", "--data-dir", _dataDir.string() };
    // Position 1 is --headless, so that flag has to stay right behind the binary path.
    if (backend == Backend::Window)
        args.erase(args.begin() + 1);
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    int toChild[2], fromChild[2];
    // Close-on-exec keeps stray copies of the pipe ends out of the app. If it held a copy of its
    // own input's write end, CloseInput would never produce an end of input. The dup2 copies on 0
    // and 1 do not inherit the flag and survive.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The app's log goes to its standard error; keep it beside the run instead of in the test output.
    _stderrFile = fs::temp_directory_path() / (_dataDir.filename().string() + ".stderr");
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        int err = ::open(_stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err >= 0)
            ::dup2(err, 2);
        if (backend == Backend::Window) {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // execv needs the closing null. If it fails, _exit reports 127 without running the exit
        // handlers copied from the test process.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The child's ends are closed in the parent by now; with the output's write end still open
    // here, a dead app would look silent instead of giving end of file.
    _in = toChild[1];
    _out = fromChild[0];
    ::signal(SIGPIPE, SIG_IGN);
}

int AppProcess::Kill()
{
    if (_pid > 0)
        ::kill(_pid, SIGKILL);
    return Wait();
}

AppProcess::~AppProcess()
{
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        Wait();
    }
    if (_in >= 0)
        ::close(_in);
    if (_out >= 0)
        ::close(_out);
    std::error_code ec;
    fs::remove(_stderrFile, ec);
    if (_ownsData)
        fs::remove_all(_dataDir, ec);
}

std::string AppProcess::ReadLine()
{
    for (;;) {
        // One read may bring half a line or several, so what follows the newline stays in _buffer
        // for the next call.
        auto nl = _buffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = _buffer.substr(0, nl);
            _buffer.erase(0, nl + 1);
            return line;
        }
        pollfd p { _out, POLLIN, 0 };
        // The limit applies to each wait for data, so it starts afresh after every chunk.
        int r = ::poll(&p, 1, 60'000);
        if (r <= 0)
            throw std::runtime_error("the app did not answer within 60 s");
        char chunk[65536];
        ssize_t n = ::read(_out, chunk, sizeof chunk);
        if (n <= 0)
            throw std::runtime_error("the app closed its output");
        _buffer.append(chunk, static_cast<size_t>(n));
    }
}

nlohmann::json AppProcess::SendLine(const std::string& line)
{
    std::string data = line + "\n";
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

int AppProcess::Wait()
{
    if (_pid <= 0)
        return _exitStatus;
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
    // Death by signal is reported as a shell does: SIGKILL gives 128 + 9 = 137.
    _exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return _exitStatus;
}

int AppProcess::Quit()
{
    Send({ { "cmd", "quit" } });
    return Wait();
}

int AppProcess::CloseInput()
{
    ::close(_in);
    // Keeps the destructor from closing a descriptor number that may be in use again.
    _in = -1;
    return Wait();
}

} // namespace wp::test
