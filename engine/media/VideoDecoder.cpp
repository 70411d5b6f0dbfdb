/*
 * Demuxes, decodes and converts one video stream with FFmpeg, handing out a picture per call.
 * Opening picks the stream, sets up the decoder and gathers the clip's facts; each later call
 * takes a finished picture from the decoder and feeds it packets only when it asks for more. All
 * FFmpeg objects and counters live in one state object, so a failed opening releases whatever had
 * been created. Once the file is exhausted the decoder is drained, and only a rewind makes it
 * accept packets again.
 */
#include "engine/media/VideoDecoder.h"

#include "engine/media/FfmpegPtr.h"

#include <algorithm>
#include <fmt/format.h>
#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace wp {

namespace {

    constexpr size_t kScalerSlack = 64;

    using ff::ErrorText;

    // The size that fits the box (0: no limit) with the aspect kept; even sizes suit the scaler.
    void FitInto(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight)
    {
        // Starts at 1 and only shrinks, so pictures are never enlarged. The tighter side decides:
        // 1920×1080 in a 640×640 box gives min(0.333, 0.593), hence 640×360.
        double scale = 1;
        if (maxWidth > 0 && width > maxWidth)
            scale = std::min(scale, static_cast<double>(maxWidth) / width);
        if (maxHeight > 0 && height > maxHeight)
            scale = std::min(scale, static_cast<double>(maxHeight) / height);
        // A very thin picture could round to 0 on one side; the scaler needs at least 1.
        outWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
        outHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    }

} // namespace

// What one decoder keeps between calls. Rewind resets draining, readError and packetsRead, which
// belong to one pass; produced and badPackets go on counting across passes.
struct VideoDecoder::State {
    ff::InputPtr format;
    ff::CodecPtr codec;
    ff::ScalerPtr sws;
    ff::PacketPtr packet;
    ff::FramePtr frame;
    int stream { -1 };
    AVRational timeBase { 1, 1 };
    int64_t startPts { 0 };
    VideoDecoderOptions options;
    bool draining { false };
    // Why reading stopped before the end of the file (a file cut short), or 0.
    int readError { 0 };
    // Video packets read in this pass, against what the file's index announces (a file cut short
    // reads as an early end of file).
    int64_t packetsRead { 0 };
    // Stays 0 when the container gives no count, which turns the check for an early end off.
    int64_t packetsAnnounced { 0 };
    double lastTime { 0 };
    int64_t produced { 0 };
    int badPackets { 0 };

    // Expects a picture just received in frame and writes its scaled RGBA copy and its time to
    // out. Nothing in out refers to the decoder's buffers, so the caller can release the frame
    // right after.
    Expected<void> Convert(VideoFrame& out)
    {
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0)
            return Unexpected("a picture without a size");
        int ow = 0;
        int oh = 0;
        FitInto(w, h, options.maxWidth, options.maxHeight, ow, oh);
        // Without a size change only the pixel format is converted, so the cheap point filter
        // does; bilinear is for real scaling.
        ff::CacheScaler(sws, w, h, static_cast<AVPixelFormat>(frame->format), ow, oh, AV_PIX_FMT_RGBA,
            ow == w && oh == h ? SWS_POINT : SWS_BILINEAR);
        if (!sws)
            return Unexpected("cannot convert its pictures");
        out.width = ow;
        out.height = oh;
        // The scaler's vector code may store a few bytes past the last row: keep them inside the
        // allocation.
        const size_t bytes = static_cast<size_t>(ow) * oh * 4;
        if (out.rgba.capacity() < bytes + kScalerSlack) {
            // Clearing first spares reserve from copying the old pixels into the new block.
            out.rgba.clear();
            out.rgba.reserve(bytes + kScalerSlack);
        }
        // The capacity suffices by now, so this does not reallocate. The vector's size leaves the
        // slack out: 640×360 has a size of 921600 bytes and a capacity of at least 921664.
        out.rgba.resize(bytes);
        uint8_t* dst[4] = { out.rgba.data(), nullptr, nullptr, nullptr };
        int dstStride[4] = { ow * 4, 0, 0, 0 };
        sws_scale(sws.get(), frame->data, frame->linesize, 0, h, dst, dstStride);
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = frame->pts;
        // Timestamps count from the stream's own start, which need not be 0: with a time base of
        // 1/90000 and a start of 90000, pts 135000 is 0.5 s. A picture without a timestamp gets 0.
        double t = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts - startPts) * av_q2d(timeBase);
        // Pictures stamped before the stream's start are shown at 0 rather than at a negative
        // time.
        out.time = std::max(0.0, t);
        return {};
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : _state(std::move(state)) { }

VideoDecoder::~VideoDecoder() = default;

Expected<std::unique_ptr<VideoDecoder>> VideoDecoder::Open(const std::filesystem::path& path,
    VideoDecoderOptions options)
{
    auto state = std::make_unique<State>();
    state->options = options;
    // FFmpeg allocates the context and frees it itself on failure, so the state takes ownership
    // only after success.
    AVFormatContext* opened = nullptr;
    int r = avformat_open_input(&opened, path.string().c_str(), nullptr, nullptr);
    if (r < 0) {
        const bool unreachable = r == AVERROR(ENOENT) || r == AVERROR(EACCES) || r == AVERROR(EISDIR);
        return Unexpected(unreachable ? ErrorText(r) : "not a video file (" + ErrorText(r) + ")");
    }
    state->format.reset(opened);
    AVFormatContext* format = state->format.get();
    r = avformat_find_stream_info(format, nullptr);
    if (r < 0)
        return Unexpected("cannot read its streams: " + ErrorText(r));
    const AVCodec* codec = nullptr;
    state->stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (state->stream == AVERROR_STREAM_NOT_FOUND)
        return Unexpected("no video stream");
    // FFmpeg reports a stream it has no decoder for with an error other than "not found", so this
    // reason stays distinct from a file without video.
    if (state->stream < 0 || !codec)
        return Unexpected("no decoder for its pictures");
    VideoInfo info;
    info.hasAudio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    // The demuxer drops packets of discarded streams, so Next does not have to read through sound
    // it would throw away.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != state->stream)
            format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = format->streams[state->stream];
    state->timeBase = stream->time_base;
    state->startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    state->packetsAnnounced = stream->nb_frames;

    state->codec.reset(avcodec_alloc_context3(codec));
    state->packet.reset(av_packet_alloc());
    state->frame.reset(av_frame_alloc());
    if (!state->codec || !state->packet || !state->frame)
        return Unexpected("out of memory");
    r = avcodec_parameters_to_context(state->codec.get(), stream->codecpar);
    if (r >= 0) {
        // Tells the decoder the unit of the packets' timestamps; it has to be set before the
        // decoder is opened.
        state->codec->pkt_timebase = stream->time_base;
        state->codec->thread_count = std::max(0, options.threads);
        state->codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        r = avcodec_open2(state->codec.get(), codec, nullptr);
    }
    if (r < 0)
        return Unexpected("cannot open its decoder: " + ErrorText(r));

    // The size after scaling, as Next will deliver it. When the container gives none, it stays 0
    // and Next fills it in from the first picture.
    if (stream->codecpar->width > 0 && stream->codecpar->height > 0)
        FitInto(stream->codecpar->width, stream->codecpar->height, options.maxWidth, options.maxHeight, info.width,
            info.height);
    // The container's duration is in microseconds (AV_TIME_BASE units), the stream's in its own
    // time base, hence the two conversions.
    if (format->duration > 0)
        info.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    else if (stream->duration > 0)
        info.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        info.frameRate = av_q2d(rate);

    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder(std::move(state)));
    decoder->_info = info;
    return decoder;
}

Expected<bool> VideoDecoder::Next(VideoFrame& out)
{
    State& s = *_state;
    for (;;) {
        // Finished pictures are taken before anything is sent. One packet may yield none or
        // several, and a decoder that has just asked for input will not refuse the next packet for
        // being full.
        int r = avcodec_receive_frame(s.codec.get(), s.frame.get());
        if (r >= 0) {
            auto converted = s.Convert(out);
            av_frame_unref(s.frame.get());
            if (!converted)
                return Unexpected(std::move(converted).error());
            if (_info.width == 0) {
                _info.width = out.width;
                _info.height = out.height;
            }
            ++s.produced;
            s.lastTime = out.time;
            return true;
        }
        // Everything is drained; the order of the checks picks the most specific reason. With 300
        // packets announced and 120 read, a clip that showed pictures ends with the "ends early"
        // error instead of false.
        if (r == AVERROR_EOF) {
            if (s.readError != 0)
                return Unexpected("cannot read it: " + ErrorText(s.readError));
            if (s.packetsAnnounced > 0 && s.packetsRead < s.packetsAnnounced && s.produced > 0)
                return Unexpected(fmt::format("the file ends early, after {:.1f} of {:.1f} s", s.lastTime, _info.duration));
            if (s.produced == 0)
                return Unexpected(s.badPackets > 0 ? "its picture data is damaged" : "it holds no pictures");
            return false;
        }
        if (r != AVERROR(EAGAIN)) {
            // A picture the decoder cannot rebuild costs only itself, as in any player.
            ++s.badPackets;
            continue;
        }
        // A drained decoder can get no more input, so a request for some is an error here; going
        // on would loop forever.
        if (s.draining)
            return Unexpected("the decoder stopped: " + ErrorText(r));
        r = av_read_frame(s.format.get(), s.packet.get());
        if (r < 0) {
            // The pictures decoded so far still show; the error comes after them.
            if (r != AVERROR_EOF)
                s.readError = r;
            s.draining = true;
            // The null packet starts draining: the decoder releases the pictures it held back for
            // reordering or threading, then reports the end.
            avcodec_send_packet(s.codec.get(), nullptr);
            continue;
        }
        if (s.packet->stream_index == s.stream) {
            // Counted even if the decoder rejects the packet, so damaged data is not mistaken for
            // a file cut short.
            ++s.packetsRead;
            if (avcodec_send_packet(s.codec.get(), s.packet.get()) < 0)
                ++s.badPackets;
        }
        // av_read_frame hands over a reference with each packet, which has to be released whether
        // or not the packet was used.
        av_packet_unref(s.packet.get());
    }
}

Expected<void> VideoDecoder::Rewind()
{
    State& s = *_state;
    // Seeks to a key frame at or before the start, since decoding can only begin at one. If that
    // fails, the second call accepts any position up to the start.
    int r = av_seek_frame(s.format.get(), s.stream, s.startPts, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = avformat_seek_file(s.format.get(), s.stream, INT64_MIN, s.startPts, s.startPts, 0);
    if (r < 0)
        return Unexpected("cannot go back to its start: " + ErrorText(r));
    // Drops pictures left from the old position and ends the drained state, without which the
    // decoder would keep reporting the end. It comes after the seek, so a failed seek leaves the
    // decoder and the counters as they were.
    avcodec_flush_buffers(s.codec.get());
    s.draining = false;
    s.readError = 0;
    s.packetsRead = 0;
    return {};
}

} // namespace wp
