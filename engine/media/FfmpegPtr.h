#pragma once
// FFmpeg objects owned by std::unique_ptr, each with its own free function as the deleter, so that
// every early return lets go of what was made so far. Only for engine/media sources (FFmpeg headers
// stay there).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace wp::ff {

struct InputCloser {
    // An opened input (avformat_open_input): closing also frees the context.
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct OutputFreer {
    // An output context (avformat_alloc_output_context2); its custom I/O is freed on its own.
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResamplerFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct IoFreer {
    // A custom AVIOContext and the buffer it holds now (FFmpeg may have replaced the one it was
    // given).
    void operator()(AVIOContext* io) const
    {
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct BufferFreer {
    void operator()(void* p) const { av_free(p); }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFreer>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;
using IoPtr = std::unique_ptr<AVIOContext, IoFreer>;
using BufferPtr = std::unique_ptr<uint8_t, BufferFreer>;

// FFmpeg's text for an error code ("No such file or directory").
inline std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(code, text, sizeof text);
    return text;
}

// sws_getCachedContext for an owned scaler: the old one is reused or freed, never leaked. Null when
// the conversion is not possible (the old one is then gone too).
inline void CacheScaler(ScalerPtr& scaler, int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH,
    AVPixelFormat dstFormat, int flags)
{
    SwsContext* next = sws_getCachedContext(scaler.release(), srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags,
        nullptr, nullptr, nullptr);
    scaler.reset(next);
}

} // namespace wp::ff
