/*
 * Holds either a shared decoded frame or a blank buffer, and raises the version on each swap so
 * that the renderer uploads again.
 */
#include "engine/media/VideoTexture.h"

namespace wp {

const uint8_t* VideoTexture::Pixels() const
{
    if (_frame)
        return _frame->rgba.empty() ? nullptr : _frame->rgba.data();
    return _clear.empty() ? nullptr : _clear.data();
}

void VideoTexture::Present(std::shared_ptr<const VideoFrame> frame)
{
    if (frame == _frame)
        return;
    _frame = std::move(frame);
    ++_version;
}

void VideoTexture::Clear(int width, int height)
{
    // Read the size before the frame is dropped below; afterwards Width() would give the previous
    // blank size.
    if (width <= 0 || height <= 0) {
        width = Width();
        height = Height();
    }
    _frame.reset();
    _clearWidth = width > 0 ? width : 0;
    _clearHeight = height > 0 ? height : 0;
    _clear.assign(static_cast<size_t>(_clearWidth) * _clearHeight * 4, 0);
    ++_version;
}

} // namespace wp
