/*
 * Finds an LED by its folder name and switches it by writing a number to its brightness file. The
 * constructor picks the device and its full level once, and Drive writes to that choice from then
 * on. With no match the device path stays empty and SetHasTorch is not called.
 */
#include "engine/backends/sdl/LedTorch.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace wp {

namespace {

bool NamesATorch(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("flash") != std::string::npos || lower.find("torch") != std::string::npos;
}

} // namespace

LedTorch::LedTorch(EventLog& events, std::filesystem::path ledFolder) : EventTorch(events, false)
{
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(ledFolder, ec))
        if (NamesATorch(entry.path().filename().string()) && std::filesystem::exists(entry.path() / "brightness", ec))
            found.push_back(entry.path());
    // Directory order is unspecified, so sorting makes the pick repeatable.
    std::sort(found.begin(), found.end());
    if (found.empty()) {
        Log::Info("No torch: no flash or torch LED under {}", ledFolder.string());
        return;
    }
    _device = found.front();
    // Unreadable or non-positive text falls back to 1, so "on" still differs from 0.
    std::ifstream max(_device / "max_brightness");
    if (!(max >> _maxBrightness) || _maxBrightness <= 0)
        _maxBrightness = 1;
    SetHasTorch(true);
    Log::Info("Torch: {} (brightness up to {})", _device.string(), _maxBrightness);
}

Expected<void> LedTorch::Drive(bool on)
{
    std::ofstream out(_device / "brightness");
    if (out)
        out << (on ? _maxBrightness : 0) << '\n';
    // Output is buffered, so a refused write shows in the stream only after this flush.
    out.flush();
    if (out)
        return {};
    return Unexpected("cannot write " + (_device / "brightness").string() + ": " + std::strerror(errno));
}

} // namespace wp
