#pragma once
#include "engine/core/Expected.h"
#include "engine/media/VideoFrame.h"

#include <filesystem>
#include <memory>
#include <string>

namespace wp {

// What a video file holds, read when it is opened.
struct VideoInfo {
    int width { 0 };
    int height { 0 };
    // Seconds; the longest of the streams (0 when the file does not say).
    double duration { 0 };
    double frameRate { 0 };
    bool hasAudio { false };
};

struct VideoDecoderOptions {
    // Decoder threads; 0 lets FFmpeg choose (one per core).
    int threads { 0 };
    // Scale pictures down to fit this box (aspect kept); 0 keeps the clip's size.
    int maxWidth { 0 };
    int maxHeight { 0 };
};

// Reads the pictures of one video file in order, converted to RGBA (FFmpeg: any container and
// codec it opens; H.264/AAC MP4 in practice). Not thread-safe: one thread uses one decoder at a
// time (the player's worker, a thumbnail request, a benchmark). Files are opened by path, so
// folders with spaces or '#' need no escaping.
class VideoDecoder {
public:
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The decoder, or the reason ("No such file or directory", "not a video file (…)",
    // "no video stream", "out of memory", …).
    static Expected<std::unique_ptr<VideoDecoder>> Open(const std::filesystem::path& path,
        VideoDecoderOptions options = {});

    const VideoInfo& Info() const { return _info; }

    // The next picture into frame (its buffer is reused when the size matches): true, or false at
    // the end of the clip; an error when decoding failed. Damaged packets are skipped as any player
    // does; a clip that yields no picture at all is an error.
    Expected<bool> Next(VideoFrame& frame);
    // Back to the first picture.
    Expected<void> Rewind();

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
    VideoInfo _info;
};

} // namespace wp
