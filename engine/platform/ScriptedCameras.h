#pragma once
#include "engine/platform/CameraService.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wp {

class Knobs;
class PermissionService;
struct Time;

// The scripted phone's cameras (AUTOMATION.md knobs). `camera.devices` lists them (default
// "Back Camera", "Front Camera"; a name containing "Front" faces the user); each offers 640×480,
// 1280×720 and 1920×1080 at 30 fps. The picture is synthetic and deterministic: a room, a
// ball that rolls one place per picture and the picture number, counted in real time from the
// opening, so the same frames give the same screenshots. `camera.rotation` and `camera.mirrored`
// are read live. A device taken out of the list while open stops with an error line; opening
// fails for an unknown device and without the camera permission.
class ScriptedCameras : public CameraService {
public:
    static const std::vector<CameraSize>& OfferedSizes();

    // permissions may be null (then opening needs no permission).
    ScriptedCameras(const Time& clock, Knobs& knobs, const PermissionService* permissions);
    ~ScriptedCameras() override;

    std::vector<CameraDevice> Devices() override;
    std::shared_ptr<CameraPicture> Open(const std::string& deviceName, const CameraRequest& request = {}) override;

    // What the knobs say now; open pictures read it (and outlive neither it nor the knobs).
    struct Phone {
        std::vector<std::string> names;
        int rotation { 0 };
        bool mirrored { false };
        bool Contains(const std::string& name) const;
    };

private:
    const Time& _clock;
    const PermissionService* _permissions;
    std::shared_ptr<Phone> _phone { std::make_shared<Phone>() };
};

} // namespace wp
