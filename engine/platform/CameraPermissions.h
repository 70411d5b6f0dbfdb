#pragma once
#include "engine/core/MainThreadDispatcher.h"
#include "engine/platform/CameraService.h"
#include "engine/platform/PermissionService.h"

#include <memory>

namespace wp {

// The camera permission where the system has no dialog for it (the desktop): granted when a
// camera (the virtual one included) can be opened, denied otherwise. A request looks again and
// answers at once (on the next frame) without a dialog.
class CameraPermissions : public PermissionService {
public:
    CameraPermissions(std::shared_ptr<CameraService> cameras, MainThreadDispatcher& dispatcher);
    ~CameraPermissions() override;

    bool HasCameraPermission() const override;
    bool RequestShowsDialog() const override { return false; }
    void RequestCameraPermission(std::function<void(bool granted)> answered = {}) override;

private:
    bool Look() const;

    std::shared_ptr<CameraService> _cameras;
    MainThreadDispatcher& _dispatcher;
    mutable int _known { -1 };
};

} // namespace wp
