#pragma once
#include <functional>

namespace wp {

// The phone's camera permission. The answer to a request arrives later, on the main thread; a
// phone whose user leaves the dialog open never answers.
class PermissionService {
public:
    virtual ~PermissionService() = default;
    virtual bool HasCameraPermission() const = 0;
    // Whether a request puts a system dialog in front of the app (the app goes to the background
    // until it is answered). False where no dialog exists or the system stopped asking.
    virtual bool RequestShowsDialog() const = 0;
    // Asks for the permission; answered(granted) runs once with the answer, on the main thread.
    virtual void RequestCameraPermission(std::function<void(bool granted)> answered = {}) = 0;
};

} // namespace wp
