#pragma once
#include "engine/core/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wp {

class AudioTap;
class Mp4Recorder;

// Feeds what the 3D camera sees (CameraViewCapture: camera picture and 3D scene, never the
// interface) into a recorder, once per 1/fps of unscaled real time. A frame is asked for after
// the frame's updates (LateUpdate), into one of the recorder's pooled buffers in the renderer's
// own pixel order. Where the host draws every frame (a window) the picture is read back from
// that drawing, at the size the view has on the screen, and the recorder's worker scales it to
// the clip's size, so the main thread pays one read-back; otherwise the view is drawn offscreen
// at the clip's size. Conversion and encoding happen on the recorder's worker. Stamps are the
// grid slots of real time since Attach, so a slow frame leaves a gap instead of stretching the
// clip. The recorder's sound tap is on the mixer from Attach to Detach, so the clip's sound starts
// and stops with its pictures.
class CameraFrameSource : public Component {
public:
    ~CameraFrameSource() override;
    // Starts feeding from this frame on; the recorder must outlive the attachment.
    void Attach(Mp4Recorder* recorder);
    // No more frames (the recorder may then be finished): a picture still waiting for the
    // frame's drawing goes back to the recorder unused.
    void Detach();
    bool IsAttached() const { return _recorder != nullptr; }
    int FramesCaptured() const { return _captured; }

protected:
    void LateUpdate() override;
    void OnDisable() override { Detach(); }

private:
    void Taken(bool ok, int width, int height);

    Mp4Recorder* _recorder { nullptr };
    std::shared_ptr<AudioTap> _soundTap; // on the mixer while attached
    double _start { 0 };
    int64_t _lastSlot { -1 };
    int _captured { 0 };
    bool _warned { false };
    // The buffer waiting for this frame's drawing of the screen, and its grid slot.
    std::vector<uint8_t>* _waiting { nullptr };
    int64_t _waitingSlot { 0 };
};

} // namespace wp
