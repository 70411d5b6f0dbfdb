#include "engine/core/Log.h"

#include <deque>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace wp {

namespace {
    struct Capture {
        std::mutex mutex;
        std::deque<LogLine> lines;
        size_t bytes { 0 };
        int64_t next { 0 };
        bool console { true };
        std::shared_ptr<spdlog::logger> logger;
    };

    size_t CaptureCost(const LogLine& line) { return sizeof(LogLine) + line.text.size(); }

    Capture& State()
    {
        static Capture capture;
        return capture;
    }

    spdlog::logger& Console(Capture& c)
    {
        if (!c.logger) {
            c.logger = spdlog::stderr_color_mt("wobblepop");
            c.logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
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

void Log::Write(LogLevel level, std::string text)
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    if (c.console) {
        auto& logger = Console(c);
        switch (level) {
        case LogLevel::Error: logger.error("{}", text); break;
        case LogLevel::Warning: logger.warn("{}", text); break;
        case LogLevel::Info: logger.info("{}", text); break;
        case LogLevel::Debug: logger.debug("{}", text); break;
        }
    }
    c.lines.push_back({ c.next++, level, std::move(text) });
    c.bytes += CaptureCost(c.lines.back());
    while (c.bytes > Log::kCaptureBudget && c.lines.size() > 1) {
        c.bytes -= CaptureCost(c.lines.front());
        c.lines.pop_front();
    }
}

std::vector<LogLine> Log::Since(int64_t since)
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    std::vector<LogLine> out;
    for (auto& l : c.lines)
        if (l.n >= since)
            out.push_back(l);
    return out;
}

int64_t Log::Next()
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    return c.next;
}

bool Log::Contains(const std::string& text, int64_t since)
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    for (auto& l : c.lines)
        if (l.n >= since && l.text == text)
            return true;
    return false;
}

void Log::ClearCapture()
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    c.lines.clear();
    c.bytes = 0;
}

void Log::SetConsoleEnabled(bool enabled)
{
    auto& c = State();
    std::lock_guard lock(c.mutex);
    c.console = enabled;
}

} // namespace wp
