/*
 * Holds either a shared decoded frame or a size to be shown as transparent black, and raises the
 * version on each change so the renderer uploads again.
 */
#include "engine/media/VideoTexture.h"

namespace wp {

const uint8_t* VideoTexture::Pixels() const
{
    if (_frame)
        return _frame->rgba.empty() ? nullptr : _frame->rgba.data();
    const size_t bytes = static_cast<size_t>(_clearWidth) * static_cast<size_t>(_clearHeight) * 4;
    if (bytes == 0)
        return nullptr;
    if (_clear.size() != bytes)
        _clear.assign(bytes, 0);
    return _clear.data();
}

void VideoTexture::ReleasePixels()
{
    if (!_frame)
        std::vector<uint8_t>().swap(_clear);
}

void VideoTexture::Present(std::shared_ptr<const VideoFrame> frame)
{
    if (frame == _frame)
        return;
    _frame = std::move(frame);
    if (_frame)
        std::vector<uint8_t>().swap(_clear);
    ++_version;
}

void VideoTexture::Clear(int width, int height)
{
    // The old size must be read before the frame is reset, since Width() and Height() take it from
    // the frame while one is shown.
    if (width <= 0 || height <= 0) {
        width = Width();
        height = Height();
    }
    _frame.reset();
    _clearWidth = width > 0 ? width : 0;
    _clearHeight = height > 0 ? height : 0;
    std::vector<uint8_t>().swap(_clear);
    ++_version;
}

} // namespace wp
