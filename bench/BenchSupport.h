#pragma once
// Small pieces several benchmarks share.
#include "engine/core/Runtime.h"

#include <fmt/format.h>
#include <fstream>
#include <string>
#include <sys/types.h>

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

} // namespace wp::bench
