/*
 * Builds the pieces of a systemd unit file, looks for the user's bus and runs commands, each a
 * static call that keeps no state.
 */
#include "engine/backends/sdl/SystemdUserUnit.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wp {

std::string SystemdUserUnit::ExecWord(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // As a plain signed char, UTF-8 bytes would be negative and pass for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += fmt::format("\\x{:02x}", byte);
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        // Doubled because systemd expands single ones: 50% is written as 50%%.
        if (c == '%')
            out += '%';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out + "\"";
}

std::string SystemdUserUnit::CalendarTime(const DateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

bool SystemdUserUnit::SessionBusReachable()
{
    // A variable that is set but empty falls through to the socket check.
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus && *bus)
        return true;
    return FileStore::Exists("/run/user/" + std::to_string(::getuid()) + "/bus");
}

bool SystemdUserUnit::Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp needs the closing null; argv must hold at least the program.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (int err = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ); err != 0) {
        Log::Error("Cannot start {}: {}", argv[0], std::strerror(err));
        return false;
    }
    int status = 0;
    // The logged status is the raw wait status, so an exit code of 1 shows as 256.
    if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Error("{} {} failed (status {})", argv[0], argv.size() > 1 ? argv[1] : "", status);
        return false;
    }
    return true;
}

} // namespace wp
