#pragma once
#include "engine/core/Component.h"

#include <cstdint>

namespace wp {

class Mp4Recorder;

// Feeds what the 3D camera sees (CameraViewCapture: camera picture and 3D scene, never the
// interface) into a recorder, once per 1/fps of unscaled real time, at the recorder's size. A
// frame is taken after the frame's updates (LateUpdate), straight into one of the recorder's
// pooled buffers in the renderer's own pixel order, so the main thread only draws and copies;
// conversion and encoding happen on the recorder's worker. Stamps are the grid slots of real time
// since Attach, so a slow frame leaves a gap instead of stretching the clip.
class CameraFrameSource : public Component {
public:
    // Starts feeding from this frame on; the recorder must outlive the attachment.
    void Attach(Mp4Recorder* recorder);
    // No more frames (the recorder may then be finished).
    void Detach() { _recorder = nullptr; }
    bool IsAttached() const { return _recorder != nullptr; }
    int FramesCaptured() const { return _captured; }

protected:
    void LateUpdate() override;
    void OnDisable() override { Detach(); }

private:
    Mp4Recorder* _recorder { nullptr };
    double _start { 0 };
    int64_t _lastSlot { -1 };
    int _captured { 0 };
    bool _warned { false };
};

} // namespace wp
