#pragma once
#include "engine/ui/TextureSource.h"

#include <string>

namespace wp {

// The live picture of one opened camera, shown by a RawImage like any other texture. Pictures are
// decoded and converted off the main thread; the newest finished one becomes visible when the
// renderer (or anyone on the main thread) next asks for Version(). Main thread only.
//
// A device that is unplugged or stops sending pictures is not shown as a frozen or black success:
// the picture logs one error line naming the device, IsPlaying() turns false and Failed() true.
class CameraPicture : public TextureSource {
public:
    // The device's name as the camera service listed it.
    virtual const std::string& DeviceName() const = 0;
    // Sending pictures (opened, not stopped, not failed).
    virtual bool IsPlaying() const = 0;
    // The device broke off after opening (unplugged, stopped sending); see the error log.
    virtual bool Failed() const = 0;
    // Stops the device; the last picture stays readable. Stopping twice is harmless.
    virtual void Stop() = 0;
    // Clockwise angle in degrees by which the picture is turned against the screen (0, 90, 180,
    // 270); a viewer rotates its widget by the negative angle.
    virtual int RotationAngle() const = 0;
    // The rows arrive bottom up; a viewer flips the picture vertically.
    virtual bool IsVerticallyMirrored() const = 0;
    // Pictures per second the device was opened at.
    virtual int FramesPerSecond() const = 0;
};

} // namespace wp
