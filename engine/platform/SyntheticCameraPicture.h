#pragma once
#include "engine/platform/CameraPicture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wp {

struct Time;

// The scripted phone's live picture (see ScriptedCameras): a room (a living room for the back
// camera, a bedroom wall for the front one) with a ball rolling across the floor and the picture
// number in the top left corner. Cheap per picture: the room is drawn once, each new picture
// rewrites only the ball's band and the number, restored from copies of just those rows.
class SyntheticCameraPicture : public CameraPicture {
public:
    struct Options {
        std::string deviceName;
        int width { 1280 };
        int height { 720 };
        int fps { 30 };
        // Live state of the scripted phone.
        std::function<int()> rotation;
        std::function<bool()> mirrored;
        std::function<bool()> stillPresent;
    };

    SyntheticCameraPicture(const Time& clock, Options options);

    int Width() const override { return _options.width; }
    int Height() const override { return _options.height; }
    uint64_t Version() const override;
    const uint8_t* Pixels() const override { return _pixels.data(); }

    const std::string& DeviceName() const override { return _options.deviceName; }
    bool IsPlaying() const override { return !_stopped && !Failed(); }
    bool Failed() const override
    {
        Refresh();
        return _failed;
    }
    void Stop() override { _stopped = true; }
    int RotationAngle() const override { return _options.rotation ? _options.rotation() : 0; }
    bool IsVerticallyMirrored() const override { return _options.mirrored && _options.mirrored(); }
    int FramesPerSecond() const override { return _options.fps; }

    // The number of the picture shown (0 for the first).
    int64_t PictureNumber() const { return _shown; }

private:
    void Refresh() const;
    void DrawBackground();
    void DrawPicture(int64_t number) const;
    struct Band {
        int radius, centreY, top, bottom;
    };
    Band BallBand() const;
    int NumberBottom() const;

    const Time& _clock;
    Options _options;
    double _openedAt { 0 };
    // The room under the number plate and under the ball's band.
    std::vector<uint8_t> _numberRows, _ballRows;
    mutable std::vector<uint8_t> _pixels;
    mutable int64_t _shown { -1 };
    mutable uint64_t _version { 0 };
    mutable bool _failed { false };
    bool _stopped { false };
};

} // namespace wp
