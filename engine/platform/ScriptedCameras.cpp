/*
 * Offers scripted cameras whose names, rotation and mirroring come from knobs. The constructor
 * reads the knobs into a shared Phone state and registers handlers that keep it current. Devices
 * lists from that state, and Open hands out synthetic pictures with callbacks that ask it again,
 * so a knob change can reach a picture already open. Handlers and callbacks hold the state weakly
 * and do not keep it alive.
 */
#include "engine/platform/ScriptedCameras.h"

#include "engine/core/Log.h"
#include "engine/platform/Knobs.h"
#include "engine/platform/PermissionService.h"
#include "engine/platform/SyntheticCameraPicture.h"

#include <algorithm>

namespace wp {

namespace {

std::vector<std::string> DeviceNames(const nlohmann::json& value)
{
    std::vector<std::string> names;
    // A value that is not an array gives the two stock names, while an empty array gives a phone
    // without cameras.
    if (!value.is_array())
        return { "Back Camera", "Front Camera" };
    for (auto& item : value)
        if (item.is_string() && !item.get<std::string>().empty())
            names.push_back(item.get<std::string>());
    return names;
}

int Degrees(const nlohmann::json& value)
{
    int degrees = value.is_number() ? static_cast<int>(value.get<double>()) : 0;
    // The remainder keeps the sign of its left side, so 360 is added before the second one: -90
    // stays -90, then becomes 270, while 450 gives 90.
    return ((degrees % 360) + 360) % 360;
}

} // namespace

const std::vector<CameraSize>& ScriptedCameras::OfferedSizes()
{
    static const std::vector<CameraSize> sizes = { { 640, 480 }, { 1280, 720 }, { 1920, 1080 } };
    return sizes;
}

bool ScriptedCameras::Phone::Contains(const std::string& name) const
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

ScriptedCameras::ScriptedCameras(const Time& clock, Knobs& knobs, const PermissionService* permissions)
    : _clock(clock), _permissions(permissions)
{
    _phone->names = DeviceNames(knobs.Get("camera.devices"));
    _phone->rotation = Degrees(knobs.Get("camera.rotation", 0));
    _phone->mirrored = knobs.GetBool("camera.mirrored", false);
    // The destructor does not unregister the handlers, so one may run after this object is gone;
    // the failed lock then makes it do nothing.
    std::weak_ptr<Phone> weak = _phone;
    knobs.OnChange("camera.devices", [weak](const nlohmann::json& value) {
        if (auto phone = weak.lock())
            phone->names = DeviceNames(value);
    });
    knobs.OnChange("camera.rotation", [weak](const nlohmann::json& value) {
        if (auto phone = weak.lock())
            phone->rotation = Degrees(value);
    });
    knobs.OnChange("camera.mirrored", [weak](const nlohmann::json& value) {
        if (auto phone = weak.lock())
            phone->mirrored = value.is_boolean() && value.get<bool>();
    });
}

ScriptedCameras::~ScriptedCameras() = default;

std::vector<CameraDevice> ScriptedCameras::Devices()
{
    std::vector<CameraDevice> devices;
    // The second field is true for a name that contains "Front", matched with its capital, so
    // "front lens" gives false.
    for (auto& name : _phone->names)
        devices.push_back({ name, name.find("Front") != std::string::npos });
    return devices;
}

std::shared_ptr<CameraPicture> ScriptedCameras::Open(const std::string& deviceName, const CameraRequest& request)
{
    if (!_phone->Contains(deviceName)) {
        Log::Error("Camera \"{}\" cannot be opened: no such device", deviceName);
        return nullptr;
    }
    // Without a permission service this check is skipped and opening goes on.
    if (_permissions && !_permissions->HasCameraPermission()) {
        Log::Error("Camera \"{}\" cannot be opened: no camera permission", deviceName);
        return nullptr;
    }
    CameraSize size = NearestCameraSize(OfferedSizes(), request);
    SyntheticCameraPicture::Options options;
    options.deviceName = deviceName;
    options.width = size.width;
    options.height = size.height;
    options.fps = 30;
    std::weak_ptr<Phone> weak = _phone;
    options.rotation = [weak] {
        auto phone = weak.lock();
        return phone ? phone->rotation : 0;
    };
    options.mirrored = [weak] {
        auto phone = weak.lock();
        return phone && phone->mirrored;
    };
    // Turns false once the name leaves the camera.devices knob or the shared state is gone. The
    // name is captured by value because the callback outlives this call.
    options.stillPresent = [weak, deviceName] {
        auto phone = weak.lock();
        return phone && phone->Contains(deviceName);
    };
    Log::Info("Camera \"{}\" opened at {}x{}, {} fps", deviceName, size.width, size.height, options.fps);
    return std::make_shared<SyntheticCameraPicture>(_clock, std::move(options));
}

} // namespace wp
