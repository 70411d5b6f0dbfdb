#include "engine/media/Mp4Recorder.h"

#include "engine/core/Expected.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioTap.h"
#include "engine/media/FfmpegPtr.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace wp {

namespace {

    std::string AvError(int code) { return ff::ErrorText(code); }

    // Creates folder/stem.mp4 without ever opening an existing file: a repeated local time (clock
    // set back) gets "_1", "_2", ... instead of truncating the clip already there.
    // No room for the clip: a full disk, a full quota, the process's file-size limit (EFBIG, with
    // SIGXFSZ ignored), or a disk that takes no writes at all.
    bool IsOutOfSpace(int code)
    {
        return code == AVERROR(ENOSPC) || code == AVERROR(EFBIG) || code == AVERROR(EDQUOT) || code == AVERROR(EROFS);
    }

    // The file's descriptor; path is where it was tried last (also on failure).
    Expected<int> CreateExclusive(const std::filesystem::path& folder, const std::string& stem, std::filesystem::path& path)
    {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (int n = 0; n < 1000; ++n) {
            path = folder / (n == 0 ? stem + ".mp4" : stem + "_" + std::to_string(n) + ".mp4");
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0)
                return fd;
            if (errno != EEXIST)
                return Unexpected("cannot create " + path.string() + ": " + std::strerror(errno));
        }
        return Unexpected("cannot create a new file for " + (folder / stem).string() + ": every name is taken");
    }

    constexpr int kSoundRate = kAudioSampleRate;
    constexpr int kSoundChannels = kAudioChannels;
    // Sound that has not come this long after the picture it belongs to is taken as lost and left
    // silent: a muxer waiting for it would hold back every fragment (and their memory) meanwhile.
    constexpr double kSoundLagSeconds = 0.5;

} // namespace

// The FFmpeg side of one clip; lives on the worker thread only.
class Mp4Recorder::Writer {
public:
    explicit Writer(const Mp4RecorderOptions& options) : _options(options) { }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { Close(); }

    Expected<void> Open(const std::filesystem::path& folder, const std::string& stem)
    {
        auto fd = CreateExclusive(folder, stem, _path);
        if (!fd) {
            _outOfSpace = IsOutOfSpace(AVERROR(errno));
            return Unexpected(std::move(fd).error());
        }
        _fd = *fd;
        auto opened = OpenEncoder();
        if (opened && _options.sound)
            opened = OpenSoundEncoder();
        if (opened)
            opened = OpenMuxer();
        if (!opened)
            Abandon();
        return opened;
    }

    // True when the picture went to the encoder, false when it was dropped for a grid slot already
    // used; an error once anything failed (the clip is then abandoned).
    Expected<bool> Write(const uint8_t* pixels, int width, int height, double seconds)
    {
        const int64_t pts = std::llround(seconds * _options.framesPerSecond);
        if (pts <= _lastPts)
            return false;
        int code = av_frame_make_writable(_frame.get());
        if (code < 0)
            return Fail("cannot reuse the picture buffer", code);
        if (!Converter(width, height))
            return Fail("cannot convert the pictures", AVERROR(EINVAL));
        const uint8_t* src[1] = { pixels };
        const int srcStride[1] = { width * 4 };
        sws_scale(_scaler.get(), src, srcStride, 0, height, _frame->data, _frame->linesize);
        _frame->pts = pts;
        // Key frames go by time, not by frame count, so a dropped frame does not move them.
        if (pts >= _nextKeyPts) {
            _frame->pict_type = AV_PICTURE_TYPE_I;
            _nextKeyPts = (pts / KeyInterval() + 1) * KeyInterval();
        } else {
            _frame->pict_type = AV_PICTURE_TYPE_NONE;
        }
        _lastPts = pts;
        code = avcodec_send_frame(_codec.get(), _frame.get());
        if (code < 0)
            return Fail("cannot encode a frame", code);
        ++_framesWritten;
        WP_TRY(Drain(_codec.get(), _stream));
        WP_TRY(KeepUpSound(false));
        return true;
    }

    // A block of the mix at its place in the stream (frames since the recording's start). The
    // part of it whose place was already given to silence is dropped as late.
    void TakeSound(int64_t start, const float* samples, int frames)
    {
        if (!_soundCodec || frames <= 0)
            return;
        const int64_t received = SoundReceived();
        if (start < received) {
            _soundLate += start >= _soundStart ? 1 : 0;
            const int64_t skip = received - start;
            if (skip >= frames)
                return;
            samples += skip * kSoundChannels;
            frames -= static_cast<int>(skip);
            start = received;
        }
        _soundPending.resize(_soundPending.size() + static_cast<size_t>(start - received) * kSoundChannels, 0.f);
        _soundPending.insert(_soundPending.end(), samples, samples + static_cast<size_t>(frames) * kSoundChannels);
    }

    // Encodes the sound that belongs to the pictures written so far; a stretch that has not come
    // well after its picture is silence. At the end the track is cut or filled to the picture's
    // length, so sound and picture start and stop together.
    Expected<void> KeepUpSound(bool last)
    {
        if (!_soundCodec)
            return {};
        const int64_t end = _lastPts < 0 ? 0 : (_lastPts + 1) * kSoundRate / _options.framesPerSecond;
        const int64_t silentUpTo = last ? end : end - std::llround(kSoundLagSeconds * kSoundRate);
        if (SoundReceived() < silentUpTo)
            _soundPending.resize(static_cast<size_t>(silentUpTo - _soundSent) * kSoundChannels, 0.f);
        if (last && SoundReceived() > end)
            _soundPending.resize(static_cast<size_t>(std::max<int64_t>(0, end - _soundSent)) * kSoundChannels);
        const int frameSize = _soundCodec->frame_size > 0 ? _soundCodec->frame_size : 1024;
        size_t used = 0;
        for (;;) {
            const int64_t available = static_cast<int64_t>(_soundPending.size() - used) / kSoundChannels;
            const int n = static_cast<int>(std::min<int64_t>({ available, frameSize, end - _soundSent }));
            if (n <= 0 || (n < frameSize && !last))
                break;
            // The encoder takes one frame at a time: its packets are taken out before the next.
            WP_TRY(EncodeSound(_soundPending.data() + used, n));
            WP_TRY(Drain(_soundCodec.get(), _soundStream));
            used += static_cast<size_t>(n) * kSoundChannels;
        }
        _soundPending.erase(_soundPending.begin(), _soundPending.begin() + static_cast<std::ptrdiff_t>(used));
        if (last) {
            int code = avcodec_send_frame(_soundCodec.get(), nullptr);
            if (code < 0 && code != AVERROR_EOF)
                return Fail("cannot flush the sound encoder", code);
        }
        return Drain(_soundCodec.get(), _soundStream);
    }

    int SoundLate() const { return _soundLate; }

    // Flushes everything to disk; an error (file deleted) when any of it fails.
    Expected<void> Finish()
    {
        int code = avcodec_send_frame(_codec.get(), nullptr);
        if (code < 0 && code != AVERROR_EOF)
            return Fail("cannot flush the encoder", code);
        WP_TRY(Drain(_codec.get(), _stream));
        WP_TRY(KeepUpSound(true));
        code = av_write_trailer(_format.get());
        if (code < 0)
            return Fail("cannot finish the file", code);
        avio_flush(_format->pb);
        if (_format->pb->error < 0)
            return Fail("cannot write the file", _format->pb->error);
        if (::fsync(_fd) != 0) {
            const int err = errno;
            _outOfSpace = IsOutOfSpace(AVERROR(err));
            Abandon();
            return Unexpected(std::string("cannot sync the file: ") + std::strerror(err));
        }
        Close();
        return {};
    }

    // Deletes the partial file.
    void Abandon()
    {
        Close();
        if (!_path.empty()) {
            std::error_code ec;
            std::filesystem::remove(_path, ec);
        }
    }

    const std::filesystem::path& Path() const { return _path; }
    bool OutOfSpace() const { return _outOfSpace; }
    int FramesWritten() const { return _framesWritten; }
    double Duration() const { return _lastPts < 0 ? 0.0 : double(_lastPts + 1) / _options.framesPerSecond; }

private:
    // At least 1, because Write divides by it; a keyFrameSeconds of 0 therefore makes every
    // written picture a key frame.
    int64_t KeyInterval() const
    {
        return std::max<int64_t>(1, std::llround(_options.keyFrameSeconds * _options.framesPerSecond));
    }

    Unexpected<std::string> Fail(const char* what, int code)
    {
        _outOfSpace = _outOfSpace || IsOutOfSpace(code);
        Abandon();
        return Unexpected(std::string(what) + ": " + AvError(code));
    }

    Expected<void> OpenEncoder()
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            return Unexpected("the H.264 encoder (libx264) is not available");
        _codec.reset(avcodec_alloc_context3(codec));
        _frame.reset(av_frame_alloc());
        _packet.reset(av_packet_alloc());
        if (!_codec || !_frame || !_packet)
            return Unexpected("out of memory");
        _codec->width = _options.width;
        _codec->height = _options.height;
        _codec->pix_fmt = AV_PIX_FMT_YUV420P;
        _codec->time_base = { 1, _options.framesPerSecond };
        _codec->framerate = { _options.framesPerSecond, 1 };
        _codec->bit_rate = _options.bitRate;
        _codec->gop_size = static_cast<int>(KeyInterval());
        _codec->keyint_min = static_cast<int>(KeyInterval());
        _codec->thread_count = _options.threads;
        _codec->colorspace = AVCOL_SPC_SMPTE170M;
        _codec->color_primaries = AVCOL_PRI_SMPTE170M;
        _codec->color_trc = AVCOL_TRC_SMPTE170M;
        _codec->color_range = AVCOL_RANGE_MPEG;
        _codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(_codec->priv_data, "preset", _options.preset.c_str(), 0);
        if (!_options.tune.empty())
            av_opt_set(_codec->priv_data, "tune", _options.tune.c_str(), 0);
        av_opt_set(_codec->priv_data, "forced-idr", "1", 0);
        // Only the time-based key frames: no extra ones at scene cuts.
        av_opt_set(_codec->priv_data, "x264-params", "scenecut=0", 0);
        int code = avcodec_open2(_codec.get(), codec, nullptr);
        if (code < 0)
            return Unexpected("cannot open the H.264 encoder: " + AvError(code));
        _frame->format = _codec->pix_fmt;
        _frame->width = _codec->width;
        _frame->height = _codec->height;
        code = av_frame_get_buffer(_frame.get(), 0);
        if (code < 0)
            return Unexpected("cannot allocate a picture: " + AvError(code));
        if (!Converter(_options.width, _options.height))
            return Unexpected("cannot convert the pictures");
        return {};
    }

    Expected<void> OpenSoundEncoder()
    {
        // FFmpeg's own AAC encoder: always built in, no extra library.
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (!codec)
            return Unexpected("the AAC encoder is not available");
        _soundCodec.reset(avcodec_alloc_context3(codec));
        _soundFrame.reset(av_frame_alloc());
        if (!_soundCodec || !_soundFrame)
            return Unexpected("out of memory");
        _soundCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        _soundCodec->sample_rate = kSoundRate;
        av_channel_layout_default(&_soundCodec->ch_layout, kSoundChannels);
        _soundCodec->bit_rate = _options.soundBitRate;
        _soundCodec->time_base = { 1, kSoundRate };
        _soundCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int code = avcodec_open2(_soundCodec.get(), codec, nullptr);
        if (code < 0)
            return Unexpected("cannot open the AAC encoder: " + AvError(code));
        // The encoder starts with a frame of its own (priming, taken out by no player of a
        // fragmented file): the clip's first instant of sound is given to it, so every later
        // sample plays at its own time and no stamp goes below zero.
        _soundSent = _soundStart = _soundCodec->initial_padding;
        _soundFrame->format = _soundCodec->sample_fmt;
        _soundFrame->sample_rate = kSoundRate;
        _soundFrame->nb_samples = _soundCodec->frame_size > 0 ? _soundCodec->frame_size : 1024;
        code = av_channel_layout_copy(&_soundFrame->ch_layout, &_soundCodec->ch_layout);
        if (code >= 0)
            code = av_frame_get_buffer(_soundFrame.get(), 0);
        if (code < 0)
            return Unexpected("cannot allocate a sound frame: " + AvError(code));
        return {};
    }

    // frames interleaved stereo samples (at most one encoder frame) into the encoder.
    Expected<void> EncodeSound(const float* samples, int frames)
    {
        int code = av_frame_make_writable(_soundFrame.get());
        if (code < 0)
            return Fail("cannot reuse the sound buffer", code);
        _soundFrame->nb_samples = frames;
        auto* left = reinterpret_cast<float*>(_soundFrame->data[0]);
        auto* right = reinterpret_cast<float*>(_soundFrame->data[1]);
        for (int i = 0; i < frames; ++i) {
            left[i] = samples[i * 2];
            right[i] = samples[i * 2 + 1];
        }
        _soundFrame->pts = _soundSent;
        _soundSent += frames;
        code = avcodec_send_frame(_soundCodec.get(), _soundFrame.get());
        if (code < 0)
            return Fail("cannot encode the sound", code);
        return {};
    }

    int64_t SoundReceived() const { return _soundSent + static_cast<int64_t>(_soundPending.size() / kSoundChannels); }

    // RGBA/BGRA pictures of width x height to the clip's YUV 4:2:0; made again when the size
    // changes (a window resized during the recording).
    bool Converter(int width, int height)
    {
        if (_scaler && width == _scalerWidth && height == _scalerHeight)
            return true;
        const AVPixelFormat source = _options.pixelFormat == "bgra" ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA;
        ff::CacheScaler(_scaler, width, height, source, _options.width, _options.height, AV_PIX_FMT_YUV420P,
            SWS_BICUBIC);
        _scalerWidth = _scaler ? width : 0;
        _scalerHeight = _scaler ? height : 0;
        return _scaler != nullptr;
    }

    // write may take only part of the data, so the loop continues from where it stopped, and an
    // interrupting signal just means another try. A returned error ends up in pb->error, which
    // Drain and Finish check.
    static int WritePacket(void* opaque, uint8_t* data, int size)
    {
        auto* self = static_cast<Writer*>(opaque);
        int done = 0;
        while (done < size) {
            ssize_t n = ::write(self->_fd, data + done, static_cast<size_t>(size - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return AVERROR(errno);
            }
            done += static_cast<int>(n);
        }
        return size;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<Writer*>(opaque);
        // With this special whence value FFmpeg asks for the file's size; lseek does not know it,
        // and the position must not move.
        if (whence == AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(self->_fd, &st) == 0 ? st.st_size : AVERROR(errno);
        }
        off_t at = ::lseek(self->_fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }

    Expected<void> OpenMuxer()
    {
        AVFormatContext* made = nullptr;
        int code = avformat_alloc_output_context2(&made, nullptr, "mp4", nullptr);
        _format.reset(made);
        if (code < 0 || !_format)
            return Unexpected("cannot make an MP4 file: " + AvError(code < 0 ? code : AVERROR(ENOMEM)));
        constexpr int bufferSize = 256 * 1024;
        ff::BufferPtr buffer(static_cast<uint8_t*>(av_malloc(bufferSize)));
        if (!buffer)
            return Unexpected("cannot make the file's output");
        _io.reset(avio_alloc_context(buffer.get(), bufferSize, 1, this, nullptr, &Writer::WritePacket, &Writer::Seek));
        if (!_io)
            return Unexpected("cannot make the file's output");
        buffer.release(); // the I/O context holds it now, and frees it with itself
        _format->pb = _io.get();
        _format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;
        _stream = avformat_new_stream(_format.get(), nullptr);
        if (!_stream)
            return Unexpected("cannot describe the video stream: " + AvError(AVERROR(ENOMEM)));
        _stream->time_base = _codec->time_base;
        _stream->avg_frame_rate = { _options.framesPerSecond, 1 };
        _stream->r_frame_rate = { _options.framesPerSecond, 1 };
        code = avcodec_parameters_from_context(_stream->codecpar, _codec.get());
        if (code < 0)
            return Unexpected("cannot describe the video stream: " + AvError(code));
        if (_soundCodec) {
            _soundStream = avformat_new_stream(_format.get(), nullptr);
            if (!_soundStream)
                return Unexpected("cannot describe the sound stream: " + AvError(AVERROR(ENOMEM)));
            _soundStream->time_base = _soundCodec->time_base;
            code = avcodec_parameters_from_context(_soundStream->codecpar, _soundCodec.get());
            if (code < 0)
                return Unexpected("cannot describe the sound stream: " + AvError(code));
        }
        AVDictionary* muxOptions = nullptr;
        code = av_dict_set(&muxOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        if (code >= 0)
            code = av_dict_set_int(&muxOptions, "frag_duration", std::llround(_options.fragmentSeconds * 1e6), 0);
        if (code >= 0)
            code = avformat_write_header(_format.get(), &muxOptions);
        av_dict_free(&muxOptions);
        if (code < 0)
            return Unexpected("cannot write the start of the file: " + AvError(code));
        return {};
    }

    Expected<void> Drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            int code = avcodec_receive_packet(codec, _packet.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return {};
            if (code < 0)
                return Fail("cannot encode a frame", code);
            if (_packet->duration == 0)
                _packet->duration = 1;
            av_packet_rescale_ts(_packet.get(), codec->time_base, stream->time_base);
            _packet->stream_index = stream->index;
            code = av_interleaved_write_frame(_format.get(), _packet.get());
            av_packet_unref(_packet.get());
            if (code < 0)
                return Fail("cannot write the file", code);
            if (_format->pb->error < 0)
                return Fail("cannot write the file", _format->pb->error);
        }
    }

    void Close()
    {
        // The muxer first: it may still reach its output while it goes.
        _format.reset();
        _stream = nullptr;
        _soundStream = nullptr;
        _io.reset();
        _codec.reset();
        _soundCodec.reset();
        _frame.reset();
        _soundFrame.reset();
        std::vector<float>().swap(_soundPending);
        _packet.reset();
        _scaler.reset();
        if (_fd >= 0) {
            ::close(_fd);
            _fd = -1;
        }
    }

    const Mp4RecorderOptions& _options;
    std::filesystem::path _path;
    int _fd { -1 };
    bool _outOfSpace { false };
    ff::CodecPtr _codec;
    ff::IoPtr _io;
    // Declared after its output, so it goes first.
    ff::OutputPtr _format;
    AVStream* _stream { nullptr };
    ff::FramePtr _frame;
    ff::PacketPtr _packet;
    ff::ScalerPtr _scaler;
    int _scalerWidth { 0 };
    int _scalerHeight { 0 };
    int64_t _lastPts { -1 };
    int64_t _nextKeyPts { 0 };
    int _framesWritten { 0 };
    ff::CodecPtr _soundCodec;
    AVStream* _soundStream { nullptr };
    ff::FramePtr _soundFrame;
    int64_t _soundStart { 0 };        // the first instant of the clip's sound that is encoded
    int64_t _soundSent { 0 };         // place in the clip of the next frame for the encoder
    std::vector<float> _soundPending; // interleaved, starting at _soundSent
    int _soundLate { 0 };
};

Mp4Recorder::Mp4Recorder(MainThreadDispatcher& dispatcher, Mp4RecorderOptions options)
    : _dispatcher(dispatcher)
    , _options(std::move(options))
{
    // The encoder's statistics would flood standard error at info level after every clip.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
    });
    // No memory yet: a frame gets its pixels when it is first handed out.
    const int frames = _options.waitForFreeFrame ? std::min(2, _options.poolFrames) : _options.poolFrames;
    for (int i = 0; i < std::max(1, frames); ++i) {
        _pool.push_back(std::make_unique<std::vector<uint8_t>>());
        _free.push_back(_pool.back().get());
    }
    // A virtual clock's mixer (the main thread) may wait for the worker like the pictures do.
    if (_options.sound)
        _soundTap = std::make_shared<AudioTap>(kSoundChannels, 128, _options.waitForFreeFrame);
}

size_t Mp4Recorder::FrameBytes(int width, int height)
{
    return static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 4;
}

size_t Mp4Recorder::PoolBytes() const
{
    MutexLock lock(_mutex);
    size_t bytes = 0;
    for (const auto& frame : _pool)
        bytes += frame->capacity();
    return bytes;
}

Mp4Recorder::~Mp4Recorder()
{
    if (!_worker.joinable())
        return;
    {
        MutexLock lock(_mutex);
        if (!_finishing) {
            _finishing = true;
            _jobs.push_back({ nullptr, 0, true });
        }
        _onFinished = nullptr;
    }
    _jobReady.NotifyOne();
    _frameFree.NotifyAll();
    _worker.join();
}

bool Mp4Recorder::Start(const std::filesystem::path& folder, const std::string& stem, Callback onStarted)
{
    if (_started)
        return false;
    _started = true;
    _dispatcher.BeginJob();
    _worker = std::thread([this, folder, stem, onStarted = std::move(onStarted)]() mutable {
        Run(folder, stem, std::move(onStarted));
    });
    return true;
}

std::vector<uint8_t>* Mp4Recorder::AcquireFrame()
{
    return AcquireFrame(_options.width, _options.height);
}

std::vector<uint8_t>* Mp4Recorder::AcquireFrame(int pictureWidth, int pictureHeight)
{
    const size_t bytes = FrameBytes(pictureWidth, pictureHeight);
    MutexLock lock(_mutex);
    if (!_started || _finishing || _failed)
        return nullptr;
    auto usable = FindUsable(bytes);
    if (usable == _free.end() && _options.waitForFreeFrame)
        while ((usable = FindUsable(bytes)) == _free.end() && !_failed)
            _frameFree.Wait(lock);
    if (_failed)
        return nullptr;
    if (usable == _free.end()) {
        ++_dropped;
        return nullptr;
    }
    auto* frame = *usable;
    _free.erase(usable);
    lock.Unlock();
    frame->resize(bytes);
    return frame;
}

std::vector<std::vector<uint8_t>*>::iterator Mp4Recorder::FindUsable(size_t bytes)
{
    // A frame big enough already, the one given back last first.
    for (auto it = _free.rbegin(); it != _free.rend(); ++it)
        if ((*it)->capacity() >= bytes)
            return std::next(it).base();
    // Else one that may grow: larger pictures (a big window) mean fewer frames, so the pool
    // never holds more than poolFrames pictures of the clip's size (but always one).
    size_t held = 0;
    for (const auto& frame : _pool)
        held += frame->capacity();
    const size_t budget = FrameBytes(_options.width, _options.height) * static_cast<size_t>(std::max(1, _options.poolFrames));
    for (auto it = _free.rbegin(); it != _free.rend(); ++it) {
        const size_t others = held - (*it)->capacity();
        if (others == 0 || others + bytes <= budget)
            return std::next(it).base();
    }
    return _free.end();
}

void Mp4Recorder::SubmitFrame(std::vector<uint8_t>* frame, double seconds)
{
    SubmitFrame(frame, seconds, _options.width, _options.height);
}

void Mp4Recorder::SubmitFrame(std::vector<uint8_t>* frame, double seconds, int pictureWidth, int pictureHeight)
{
    if (!frame)
        return;
    {
        MutexLock lock(_mutex);
        const bool fits = pictureWidth > 0 && pictureHeight > 0 && frame->size() == FrameBytes(pictureWidth, pictureHeight);
        if (_failed || _finishing || !fits) {
            if (!fits && !_failed && !_finishing)
                ++_dropped;
            lock.Unlock();
            GiveBack(frame);
            return;
        }
        _jobs.push_back({ frame, seconds, false, pictureWidth, pictureHeight });
    }
    _jobReady.NotifyOne();
}

void Mp4Recorder::ReleaseFrame(std::vector<uint8_t>* frame)
{
    if (frame)
        GiveBack(frame);
}

void Mp4Recorder::GiveBack(std::vector<uint8_t>* frame)
{
    {
        MutexLock lock(_mutex);
        // Once the clip is through, no frame is needed again.
        if (_done)
            std::vector<uint8_t>().swap(*frame);
        _free.push_back(frame);
    }
    _frameFree.NotifyAll();
}

void Mp4Recorder::Finish(Callback onFinished)
{
    if (!_started || _finishing)
        return;
    _dispatcher.BeginJob();
    {
        MutexLock lock(_mutex);
        _finishing = true;
        _finishAwaited = true;
        _onFinished = std::move(onFinished);
        _jobs.push_back({ nullptr, 0, true });
    }
    _jobReady.NotifyOne();
}

int Mp4Recorder::FramesDropped() const
{
    MutexLock lock(_mutex);
    return _dropped;
}

void Mp4Recorder::Post(Callback callback, Mp4RecordingResult result)
{
    _dispatcher.Post([callback = std::move(callback), result = std::move(result)] {
        if (callback)
            callback(result);
    });
    // After the post, so that the pending count never drops to zero in between.
    _dispatcher.EndJob();
}

void Mp4Recorder::Run(std::filesystem::path folder, std::string stem, Callback onStarted)
{
    // Below the main thread: on a phone's few cores a frame must never wait for the encoder.
    // The encoder's own threads, started from here, inherit it.
    if (_options.niceness > 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), _options.niceness);
    Writer writer(_options);
    Mp4RecordingResult started;
    std::string error;
    auto opened = writer.Open(folder, stem);
    bool healthy = opened.has_value();
    if (!healthy)
        error = std::move(opened).error();
    started.ok = healthy;
    started.path = writer.Path();
    started.error = error;
    started.outOfSpace = writer.OutOfSpace();
    if (!healthy) {
        Log::Error("Recording not started: {}", error);
        MutexLock lock(_mutex);
        _failed = true;
    }
    _frameFree.NotifyAll();
    Post(std::move(onStarted), started);

    if (!healthy && _soundTap)
        _soundTap->Close();
    int dropped = 0;
    bool soundWarned = false;
    // The mix comes in without a wake-up (the audio thread must not wait on our lock): with sound
    // the worker looks at the tap at least every 10 ms.
    auto takeSound = [&] {
        if (!_soundTap || !healthy)
            return;
        AudioTap::Block block;
        while (_soundTap->Peek(block)) {
            writer.TakeSound(block.start, block.samples, block.frames);
            _soundTap->Pop();
        }
        if (!soundWarned && _soundTap->Dropped() + writer.SoundLate() > 0) {
            soundWarned = true;
            Log::Warning("Recording: the sound fell behind; late sound blocks are silent in the clip");
        }
    };
    // Keeps the first failure's reason; false once the clip is given up.
    auto check = [&](Expected<void> step) {
        if (step)
            return true;
        error = std::move(step).error();
        Log::Error("Recording failed: {}", error);
        if (_soundTap)
            _soundTap->Close();
        MutexLock lock(_mutex);
        _failed = true;
        return false;
    };
    for (;;) {
        Job job;
        bool haveJob = false;
        {
            MutexLock lock(_mutex);
            if (_soundTap && healthy) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
                while (_jobs.empty() && _jobReady.WaitUntil(lock, deadline)) { }
            } else {
                while (_jobs.empty())
                    _jobReady.Wait(lock);
            }
            if (!_jobs.empty()) {
                job = _jobs.front();
                _jobs.pop_front();
                haveJob = true;
            }
        }
        takeSound();
        if (!haveJob) {
            if (healthy)
                healthy = check(writer.KeepUpSound(false));
            continue;
        }
        if (job.finish)
            break;
        if (healthy) {
            auto written = writer.Write(job.frame->data(), job.width, job.height, job.seconds);
            dropped += written && !*written ? 1 : 0;
            healthy = check(written ? Expected<void>() : Unexpected(std::move(written).error()));
        }
        GiveBack(job.frame);
    }

    Mp4RecordingResult finished;
    finished.path = writer.Path();
    finished.framesWritten = writer.FramesWritten();
    finished.durationSeconds = writer.Duration();
    if (_soundTap) {
        finished.soundBlocksDropped = static_cast<int>(_soundTap->Dropped()) + writer.SoundLate();
        _soundTap->Close();
    }
    if (healthy) {
        auto done = writer.Finish();
        healthy = done.has_value();
        if (!healthy) {
            error = std::move(done).error();
            Log::Error("Recording failed: {}", error);
        }
    }
    finished.ok = healthy;
    finished.error = healthy ? "" : (error.empty() ? "the recording did not start" : error);
    finished.outOfSpace = !healthy && writer.OutOfSpace();
    Callback callback;
    bool awaited = false;
    {
        MutexLock lock(_mutex);
        finished.framesDropped = _dropped + dropped;
        callback = std::move(_onFinished);
        awaited = _finishAwaited;
        _failed = !healthy;
        // The pictures are not needed any more: give their memory back before the answer goes
        // out (frames still held by the capture side are freed when they come back).
        _done = true;
        for (auto* frame : _free)
            std::vector<uint8_t>().swap(*frame);
    }
    _frameFree.NotifyAll();
    // Finish counted the result as a pending job; a recorder destroyed without Finish did not.
    if (awaited)
        Post(std::move(callback), finished);
}

} // namespace wp
