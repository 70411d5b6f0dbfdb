/*
 * Forks a child, runs one program in it and gathers its standard output, standard error and exit
 * code while the caller waits. The child sets up its descriptors, folder and environment after the
 * fork, so none of those changes reach the calling process. The parent reads both pipes to their
 * end and only then reaps the child, an order that lets a program write more than a pipe holds.
 */
#include "tests/support/Command.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wp::test {

CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options)
{
    CommandResult result;
    int out[2], err[2];
    if (argv.empty() || ::pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            ::dup2(devNull, 0);
        if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0)
            ::_exit(126);
        for (const auto& [name, value] : options.environment) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    // Both pipes are drained together, so a chatty standard error cannot stall the program.
    pollfd fds[2] = { { out[0], POLLIN, 0 }, { err[0], POLLIN, 0 } };
    std::string* sinks[2] = { &result.output, &result.errors };
    int open = 2;
    char buffer[65536];
    // poll skips negative descriptors, so a finished pipe is marked -1 below and the other goes on
    // alone. End of file comes only when no process holds the write end, which is why the parent
    // closed its own copies first.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // A failed chdir shows up here as 126 and a failed exec as 127; -1 stands for a child ended by
    // a signal.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace wp::test
