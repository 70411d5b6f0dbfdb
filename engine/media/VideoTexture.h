#pragma once
#include "engine/media/VideoFrame.h"
#include "engine/ui/TextureSource.h"

#include <memory>

namespace wp {

// The target picture of a video player, shown by a RawImage (rawImage->SetTexture(player.Texture())).
// Presenting a decoded frame swaps a pointer; the renderer uploads when the version changes.
// Main thread only.
class VideoTexture : public TextureSource {
public:
    int Width() const override { return _frame ? _frame->width : _clearWidth; }
    int Height() const override { return _frame ? _frame->height : _clearHeight; }
    uint64_t Version() const override { return _version; }
    const uint8_t* Pixels() const override;
    // Once uploaded, a cleared picture's transparent pixels go until they are asked for again.
    void ReleasePixels() override;

    void Present(std::shared_ptr<const VideoFrame> frame);
    // Transparent black at the given size (the last size when 0), so that no old picture shows.
    void Clear(int width = 0, int height = 0);
    const std::shared_ptr<const VideoFrame>& Frame() const { return _frame; }

private:
    std::shared_ptr<const VideoFrame> _frame;
    // The transparent pixels of a cleared picture, made only when the renderer asks for them.
    mutable std::vector<uint8_t> _clear;
    int _clearWidth { 0 };
    int _clearHeight { 0 };
    uint64_t _version { 1 };
};

} // namespace wp
