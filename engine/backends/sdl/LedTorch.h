#pragma once
#include "engine/platform/EventTorch.h"

#include <filesystem>

namespace wp {

// The torch of a Linux phone or laptop: the first LED class device whose name says "flash" or
// "torch" (/sys/class/leds/*flash*, *torch*), switched on at its max_brightness and off with 0.
// Without one it does nothing and says so once at start (info line). Each switch also emits the
// `torch` event, as on the scripted phone.
class LedTorch : public EventTorch {
public:
    explicit LedTorch(EventLog& events, std::filesystem::path ledFolder = "/sys/class/leds");

    const std::filesystem::path& Device() const { return _device; }

protected:
    Expected<void> Drive(bool on) override;

private:
    std::filesystem::path _device;
    int _maxBrightness { 1 };
};

} // namespace wp
