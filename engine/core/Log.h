#pragma once
#include <cstddef>
#include <cstdint>
#include <fmt/format.h>
#include <mutex>
#include <string>
#include <vector>

namespace wp {

enum class LogLevel { Error, Warning, Info, Debug };

const char* LogLevelName(LogLevel level);

struct LogLine {
    int64_t n { 0 };
    LogLevel level { LogLevel::Info };
    std::string text;
};

// The one logger of the app. Lines go to spdlog (standard error) and to a capture buffer that
// tests and the automation `logs` command read; memory keeps the newest lines within
// kCaptureBudget bytes (a long session logs without end) and the older ones go to a spill file
// (SpillingLog), so every line from any number on can still be read.
class Log {
public:
    static constexpr size_t kCaptureBudget = 512 * 1024;

    static void Write(LogLevel level, std::string text);

    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) { Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...)); }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> f, Args&&... args) { Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...)); }
    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) { Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...)); }
    template <typename... Args>
    static void Debug(fmt::format_string<Args...> f, Args&&... args) { Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...)); }

    // Captured lines with n >= since, in order; next (when given) is Next() as of the same moment.
    static std::vector<LogLine> Since(int64_t since, int64_t* next = nullptr);
    static int64_t Next();
    // True when some captured line with n >= since has exactly this text.
    static bool Contains(const std::string& text, int64_t since = 0);
    // Forgets the captured lines; numbers go on.
    static void ClearCapture();
    // Console output can be silenced (tests keep the capture buffer only).
    static void SetConsoleEnabled(bool enabled);
};

} // namespace wp
