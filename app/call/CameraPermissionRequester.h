#pragma once
#include "engine/core/Component.h"

#include <functional>

// Waits for the camera permission: asks once when it is missing, then checks every frame and
// calls back with true once it is granted (never with false), removing its own object. No screen
// uses it.
class CameraPermissionRequester : public wp::Component {
public:
    static void RequestPermission(std::function<void(bool)> callback);

protected:
    void Start() override;
    void Update() override;

private:
    std::function<void(bool)> _callback;
    bool _done { false };
};
