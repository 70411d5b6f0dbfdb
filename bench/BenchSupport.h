#pragma once
// Small pieces several benchmarks share.
#include "engine/core/Runtime.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace wp::bench {

// A field of /proc/<pid>/status given in kB ("VmRSS:", "VmHWM:"), in MB; 0 when it cannot be read.
inline double StatusMB(pid_t pid, const std::string& field)
{
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        std::getline(status, key);
    }
    return 0;
}

// An element placed like a designer's layout: top left (x, y) and size, y counted down.
inline Object* Place(Runtime& rt, Object* parent, const std::string& name, Rect r)
{
    Object* o = rt.CreateObject(name, parent);
    Transform& t = o->GetTransform();
    t.anchorMin = t.anchorMax = { 0, 1 };
    t.pivot = { 0, 1 };
    t.anchoredPosition = { r.x, -r.y };
    t.sizeDelta = { r.w, r.h };
    return o;
}

// The p-quantile (0..1) of a set of times.
inline double Percentile(std::vector<double> ms, double p)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
}

// What a case run in a child process reports.
struct ChildFigures {
    double p50 { 0 };
    double p99 { 0 };
    double memoryMB { 0 };
    double drawn { 0 };
};

// Runs body in a child process: its memory figures are its own, not what the cases before it
// left in the heap. All zeros when the child fails.
inline ChildFigures InChild(const std::function<ChildFigures()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ChildFigures f = body();
        ssize_t written = ::write(fds[1], &f, sizeof f);
        ::_exit(written == sizeof f ? 0 : 1);
    }
    ::close(fds[1]);
    ChildFigures f;
    if (pid < 0 || ::read(fds[0], &f, sizeof f) != sizeof f)
        f = {};
    ::close(fds[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return f;
}

} // namespace wp::bench
