#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <functional>

// The AR mode's owner in the home scene. This build has no camera picture or AR root yet, so
// entering the mode is refused: Show reports failure one frame later, the way a refused camera
// permission would, and the caller's failure path (the no-permission popup) runs.
class RecordManager : public wp::Component {
public:
    // Enters the AR mode; callback(true) once the camera picture runs, callback(false) otherwise.
    void Show(std::function<void(bool)> callback);
    // Activates or deactivates the AR root (there is none yet).
    void SetActiveModel(bool isActive) { _isModelActive = isActive; }
    bool IsModelActive() const { return _isModelActive; }
    void Hide() { }

private:
    wp::Routine Refuse(std::function<void(bool)> callback);
    bool _isModelActive { false };
};
