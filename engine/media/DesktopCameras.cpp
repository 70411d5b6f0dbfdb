/*
 * Joins the V4L2 cameras and the virtual camera into one list and opens a camera by the name that
 * list gave it. Devices and Open both ask OffersVirtual with a fresh scan of the machine, so the
 * same rule decides what is listed and what can be opened.
 */
#include "engine/media/DesktopCameras.h"

namespace wp {

std::optional<VirtualCameraMode> ParseVirtualCameraMode(const std::string& text)
{
    if (text == "auto")
        return VirtualCameraMode::Auto;
    if (text == "on")
        return VirtualCameraMode::On;
    if (text == "off")
        return VirtualCameraMode::Off;
    return std::nullopt;
}

DesktopCameras::DesktopCameras(VirtualCameraMode mode, std::filesystem::path backdrop, std::filesystem::path deviceFolder)
    : _mode(mode), _machine(std::move(deviceFolder)), _virtual(std::move(backdrop))
{
}

bool DesktopCameras::OffersVirtual(const std::vector<CameraDevice>& machine) const
{
    return _mode == VirtualCameraMode::On || (_mode == VirtualCameraMode::Auto && machine.empty());
}

std::vector<CameraDevice> DesktopCameras::Devices()
{
    std::vector<CameraDevice> devices = _machine.Devices();
    if (OffersVirtual(devices))
        for (auto& device : _virtual.Devices())
            devices.push_back(device);
    return devices;
}

std::shared_ptr<CameraPicture> DesktopCameras::Open(const std::string& deviceName, const CameraRequest& request)
{
    // Under Auto the virtual camera is withdrawn once a machine camera appears; its name then goes
    // to the V4L2 lookup like any other.
    if (deviceName == VirtualCamera::Name && OffersVirtual(_machine.Devices()))
        return _virtual.Open(deviceName, request);
    return _machine.Open(deviceName, request);
}

} // namespace wp
