/*
 * Each line is printed to the console and then appended as a one-string record to the capture,
 * under one mutex, so both see lines in the same order. Record packs level and text, Line unpacks
 * them for readers, and LineCodec translates records to JSON text and back for the capture's
 * spilled part. Readers take the same lock and visit records by number.
 */
#include "engine/core/Log.h"

#include "engine/core/SpillingLog.h"

#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace wp {

namespace {
    // A captured line in memory: its level's digit, then its text.
    std::string Record(LogLevel level, const std::string& text) { return static_cast<char>('0' + static_cast<int>(level)) + text; }
    // Undoes Record: "1disk low" gives level Warning and the text "disk low". The record must
    // start with the level digit.
    LogLine Line(int64_t n, const std::string& record)
    {
        return { n, static_cast<LogLevel>(record[0] - '0'), record.substr(1) };
    }

    SpillingLog::Codec LineCodec()
    {
        return {
            [](int64_t n, const std::string& record) {
                const LogLine line = Line(n, record);
                // A message may hold bytes that are not valid UTF-8. They are written as
                // replacement characters, where dump's default would throw in the middle of
                // logging.
                return nlohmann::json { { "n", n }, { "level", LogLevelName(line.level) }, { "text", line.text } }.dump(
                    -1, ' ', false, nlohmann::json::error_handler_t::replace);
            },
            [](std::string_view text) {
                const auto j = nlohmann::json::parse(text);
                const std::string level = j.at("level");
                // A level name that matches none of the four is read as Info.
                LogLevel l = LogLevel::Info;
                for (LogLevel candidate : { LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug })
                    if (level == LogLevelName(candidate))
                        l = candidate;
                return Record(l, j.at("text").get<std::string>());
            },
        };
    }

    struct Capture {
        std::mutex mutex;
        SpillingLog lines { Log::kCaptureBudget, {}, LineCodec() };
        bool console { true };
        std::shared_ptr<spdlog::logger> logger;
    };

    Capture& State()
    {
        // Built on first use, so code that logs during static initialisation finds it ready.
        static Capture capture;
        return capture;
    }

    spdlog::logger& Console(Capture& c)
    {
        if (!c.logger) {
            c.logger = spdlog::stderr_color_mt("wobblepop");
            c.logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
            // spdlog drops debug lines at its default level.
            c.logger->set_level(spdlog::level::debug);
        }
        return *c.logger;
    }
}

const char* LogLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Warning: return "warning";
    case LogLevel::Info: return "info";
    case LogLevel::Debug: return "debug";
    }
    return "info";
}

namespace {
    // The caller holds the mutex, which guards both the console switch and the lazily made logger.
    void Print(Capture& c, LogLevel level, const std::string& text)
    {
        if (!c.console)
            return;
        auto& logger = Console(c);
        switch (level) {
        // The text is passed as an argument, so braces in it are not taken for format fields.
        case LogLevel::Error: logger.error("{}", text); break;
        case LogLevel::Warning: logger.warn("{}", text); break;
        case LogLevel::Info: logger.info("{}", text); break;
        case LogLevel::Debug: logger.debug("{}", text); break;
        }
    }
}

void Log::Write(LogLevel level, std::string text)
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    Print(c, level, text);
    // Reported here, not through Write: the lock is held.
    if (auto error = c.lines.Append(Record(level, text))) {
        const std::string warning = "Log capture: " + *error + "; older lines stay in memory";
        Print(c, LogLevel::Warning, warning);
        // The result of this append is ignored, so a spill that keeps failing cannot set off a
        // chain of warnings.
        c.lines.Append(Record(LogLevel::Warning, warning));
    }
}

std::vector<LogLine> Log::Since(int64_t since, int64_t* next)
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    std::vector<LogLine> out;
    c.lines.Visit(since, [&](int64_t n, const std::string& record) {
        out.push_back(Line(n, record));
        return true;
    });
    // Read under the same lock as the lines, so passing it as the following since neither skips
    // nor repeats a line.
    if (next)
        *next = c.lines.Next();
    return out;
}

int64_t Log::Next()
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    return c.lines.Next();
}

bool Log::Contains(const std::string& text, int64_t since)
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    bool found = false;
    c.lines.Visit(since, [&](int64_t, const std::string& record) {
        // The extra 1 is the level digit, which the comparison skips.
        found = record.size() == text.size() + 1 && record.compare(1, std::string::npos, text) == 0;
        return !found;
    });
    return found;
}

void Log::ClearCapture()
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    c.lines.Clear();
}

void Log::SetConsoleEnabled(bool enabled)
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    c.console = enabled;
}

} // namespace wp
