#include "engine/media/AudioDecoder.h"

#include "engine/media/FfmpegPtr.h"

#include <fmt/format.h>

#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace wp {

namespace {

    std::string AvError(int code) { return ff::ErrorText(code); }

    // Turns decoded frames into 16-bit samples at the mixer's rate: one channel for a mono stream,
    // interleaved stereo otherwise. Built from the first frame rather than the stream header, and
    // rebuilt if a stream changes format midway (chained OGG, some AAC streams).
    class Converter {
    public:
        explicit Converter(int outChannels) : _outChannels(outChannels) { }
        Converter(const Converter&) = delete;
        Converter& operator=(const Converter&) = delete;
        ~Converter() { Reset(); }

        // Appends the frame's samples to out, or says why they cannot be converted.
        Expected<void> Push(const AVFrame* frame, std::vector<int16_t>& out)
        {
            if (!_swr || !SameInput(frame)) {
                if (_swr)
                    Flush(out);
                WP_TRY(Setup(frame));
            }
            return Convert(frame->extended_data, frame->nb_samples, out);
        }

        // Drains what the resampler still holds at the end of the stream. A failure here loses
        // only the resampler's last few samples, so it is not an error of the clip.
        void Flush(std::vector<int16_t>& out)
        {
            if (_swr)
                (void)Convert(nullptr, 0, out);
        }

    private:
        bool SameInput(const AVFrame* f) const
        {
            // Compares against the layout as the frame reported it, not the default that Setup may
            // put in its place. Comparing with the substitute could make a file without a channel
            // mask look changed and rebuild the resampler on each frame.
            return f->format == _format && f->sample_rate == _rate && av_channel_layout_compare(&f->ch_layout, &_layout) == 0;
        }

        Expected<void> Setup(const AVFrame* f)
        {
            Reset();
            const int channels = f->ch_layout.nb_channels;
            if (channels <= 0 || f->sample_rate <= 0)
                return Unexpected("the audio has no channels or no sample rate");
            if (av_channel_layout_copy(&_layout, &f->ch_layout) < 0)
                return Unexpected("out of memory");
            _format = f->format;
            _rate = f->sample_rate;

            // Files without a channel mask (plain WAV) say nothing about their speakers; take the
            // usual layout for their channel count.
            AVChannelLayout in {};
            int r = 0;
            if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&in, channels);
            else
                r = av_channel_layout_copy(&in, &f->ch_layout);
            AVChannelLayout outLayout = _outChannels == 1 ? AVChannelLayout(AV_CHANNEL_LAYOUT_MONO) : AVChannelLayout(AV_CHANNEL_LAYOUT_STEREO);
            SwrContext* made = nullptr;
            if (r >= 0)
                r = swr_alloc_set_opts2(&made, &outLayout, AV_SAMPLE_FMT_S16, kAudioSampleRate, &in,
                    static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
            _swr.reset(made);
            av_channel_layout_uninit(&in);
            if (r >= 0 && channels == 1 && _outChannels == 2) {
                // FFmpeg's default spreads mono at -3 dB; a mono sound should play at its own level.
                const double toBoth[2] = { 1.0, 1.0 };
                r = swr_set_matrix(_swr.get(), toBoth, 1);
            }
            if (r >= 0)
                r = swr_init(_swr.get());
            if (r < 0) {
                Reset();
                return Unexpected("cannot convert its samples: " + AvError(r));
            }
            return {};
        }

        Expected<void> Convert(uint8_t** in, int inFrames, std::vector<int16_t>& out)
        {
            const int room = swr_get_out_samples(_swr.get(), inFrames);
            if (room < 0)
                return Unexpected("cannot convert its samples: " + AvError(room));
            if (room == 0)
                return {};
            const size_t before = out.size();
            out.resize(before + static_cast<size_t>(room) * _outChannels);
            auto* dst = reinterpret_cast<uint8_t*>(out.data() + before);
            const int n = swr_convert(_swr.get(), &dst, room, const_cast<const uint8_t**>(in), inFrames);
            if (n < 0) {
                out.resize(before);
                return Unexpected("cannot convert its samples: " + AvError(n));
            }
            out.resize(before + static_cast<size_t>(n) * _outChannels);
            return {};
        }

        void Reset()
        {
            _swr.reset();
            av_channel_layout_uninit(&_layout);
            _format = -1;
            _rate = 0;
        }

        int _outChannels { kAudioChannels };
        ff::ResamplerPtr _swr;
        AVChannelLayout _layout {};
        int _format { -1 };
        int _rate { 0 };
    };

    Unexpected<std::string> Fail(const std::filesystem::path& path, const std::string& reason)
    {
        return Unexpected(fmt::format("Cannot load audio clip '{}': {}", path.string(), reason));
    }

} // namespace

AudioLoadResult AudioDecoder::Load(const std::filesystem::path& path)
{
    AVFormatContext* rawFormat = nullptr;
    int r = avformat_open_input(&rawFormat, path.string().c_str(), nullptr, nullptr);
    if (r < 0) {
        const bool unreachable = r == AVERROR(ENOENT) || r == AVERROR(EACCES) || r == AVERROR(EISDIR);
        return Fail(path, unreachable ? AvError(r) : "not a sound file (" + AvError(r) + ")");
    }
    ff::InputPtr format(rawFormat);

    r = avformat_find_stream_info(format.get(), nullptr);
    if (r < 0)
        return Fail(path, "cannot read its streams: " + AvError(r));

    const AVCodec* codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex == AVERROR_STREAM_NOT_FOUND)
        return Fail(path, "no audio stream");
    if (streamIndex < 0 || !codec)
        return Fail(path, "no decoder for its audio");
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = format->streams[streamIndex];

    ff::CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        return Fail(path, "out of memory");
    r = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (r >= 0) {
        decoder->pkt_timebase = stream->time_base;
        r = avcodec_open2(decoder.get(), codec, nullptr);
    }
    if (r < 0)
        return Fail(path, "cannot open its decoder: " + AvError(r));

    ff::PacketPtr packet(av_packet_alloc());
    ff::FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return Fail(path, "out of memory");

    // A mono sound stays mono: the mixer plays it on both channels.
    const int channels = stream->codecpar->ch_layout.nb_channels == 1 ? 1 : kAudioChannels;
    std::vector<int16_t> samples;
    if (format->duration > 0 && format->duration < static_cast<int64_t>(MaxSeconds * AV_TIME_BASE))
        samples.reserve(static_cast<size_t>(format->duration * kAudioSampleRate / AV_TIME_BASE + kAudioSampleRate) * channels);
    const auto maxSamples = static_cast<size_t>(MaxSeconds * kAudioSampleRate) * channels;

    Converter converter(channels);
    std::string error;
    int badPackets = 0;
    // Receives every frame the decoder has ready; false stops the load with `error` set.
    auto drain = [&] {
        while ((r = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
            auto pushed = converter.Push(frame.get(), samples);
            av_frame_unref(frame.get());
            if (!pushed) {
                error = std::move(pushed).error();
                return false;
            }
            if (samples.size() > maxSamples) {
                error = fmt::format("longer than {} minutes", static_cast<int>(MaxSeconds / 60));
                return false;
            }
        }
        return true;
    };

    // A damaged packet costs its own samples only, as in any player; a file that yields nothing at
    // all is an error below.
    int readResult = 0;
    while ((readResult = av_read_frame(format.get(), packet.get())) >= 0) {
        bool ok = true;
        if (packet->stream_index == streamIndex) {
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0)
                ++badPackets;
            ok = drain();
        }
        av_packet_unref(packet.get());
        if (!ok)
            return Fail(path, error);
    }
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain())
        return Fail(path, error);
    converter.Flush(samples);

    if (samples.empty()) {
        if (badPackets > 0)
            return Fail(path, "its audio data is damaged");
        if (readResult != AVERROR_EOF)
            return Fail(path, "cannot read it: " + AvError(readResult));
        return Fail(path, "it holds no audio samples");
    }
    auto name = path.stem().string();
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels);
}

} // namespace wp
