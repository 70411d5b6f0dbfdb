#pragma once

namespace wp {
class Runtime;
}
class RecordManager;

// The AR part of the home scene: the AR root (the AR camera and light, the camera-picture canvas
// seen by that camera, the three characters and the two bound markers), the character registry
// and the AR controller that owns them. Reads the AR content (ARContent) and offers it as a
// service for the AR screen's template. The AR root starts inactive.
class ARRoot {
public:
    static RecordManager* Build(wp::Runtime& runtime);
};
