#include "engine/media/Mp4Recorder.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioTap.h"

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
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace wp {

namespace {

    std::string AvError(int code)
    {
        char text[AV_ERROR_MAX_STRING_SIZE] {};
        av_strerror(code, text, sizeof text);
        return text;
    }

    // Creates folder/stem.mp4 without ever opening an existing file: a repeated local time (clock
    // set back) gets "_1", "_2", ... instead of truncating the clip already there.
    // No room for the clip: a full disk, a full quota, the process's file-size limit (EFBIG, with
    // SIGXFSZ ignored), or a disk that takes no writes at all.
    bool IsOutOfSpace(int code)
    {
        return code == AVERROR(ENOSPC) || code == AVERROR(EFBIG) || code == AVERROR(EDQUOT) || code == AVERROR(EROFS);
    }

    int CreateExclusive(const std::filesystem::path& folder, const std::string& stem, std::filesystem::path& path,
        std::string& error)
    {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (int n = 0; n < 1000; ++n) {
            path = folder / (n == 0 ? stem + ".mp4" : stem + "_" + std::to_string(n) + ".mp4");
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0)
                return fd;
            if (errno != EEXIST) {
                error = "cannot create " + path.string() + ": " + std::strerror(errno);
                return -1;
            }
        }
        error = "cannot create a new file for " + (folder / stem).string() + ": every name is taken";
        return -1;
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

    bool Open(const std::filesystem::path& folder, const std::string& stem, std::string& error)
    {
        _fd = CreateExclusive(folder, stem, _path, error);
        if (_fd < 0) {
            _outOfSpace = IsOutOfSpace(AVERROR(errno));
            return false;
        }
        if (!OpenEncoder(error) || (_options.sound && !OpenSoundEncoder(error)) || !OpenMuxer(error)) {
            Abandon();
            return false;
        }
        return true;
    }

    // False once anything failed; the clip is then abandoned.
    bool Write(const uint8_t* pixels, int width, int height, double seconds, bool& dropped, std::string& error)
    {
        dropped = false;
        const int64_t pts = std::llround(seconds * _options.framesPerSecond);
        if (pts <= _lastPts) {
            dropped = true;
            return true;
        }
        int code = av_frame_make_writable(_frame);
        if (code < 0)
            return Fail("cannot reuse the picture buffer", code, error);
        if (!Converter(width, height))
            return Fail("cannot convert the pictures", AVERROR(EINVAL), error);
        const uint8_t* src[1] = { pixels };
        const int srcStride[1] = { width * 4 };
        sws_scale(_scaler, src, srcStride, 0, height, _frame->data, _frame->linesize);
        _frame->pts = pts;
        // Key frames go by time, not by frame count, so a dropped frame does not move them.
        if (pts >= _nextKeyPts) {
            _frame->pict_type = AV_PICTURE_TYPE_I;
            _nextKeyPts = (pts / KeyInterval() + 1) * KeyInterval();
        } else {
            _frame->pict_type = AV_PICTURE_TYPE_NONE;
        }
        _lastPts = pts;
        code = avcodec_send_frame(_codec, _frame);
        if (code < 0)
            return Fail("cannot encode a frame", code, error);
        ++_framesWritten;
        return Drain(_codec, _stream, error) && KeepUpSound(false, error);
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
    bool KeepUpSound(bool last, std::string& error)
    {
        if (!_soundCodec)
            return true;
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
            if (!EncodeSound(_soundPending.data() + used, n, error) || !Drain(_soundCodec, _soundStream, error))
                return false;
            used += static_cast<size_t>(n) * kSoundChannels;
        }
        _soundPending.erase(_soundPending.begin(), _soundPending.begin() + static_cast<std::ptrdiff_t>(used));
        if (last) {
            int code = avcodec_send_frame(_soundCodec, nullptr);
            if (code < 0 && code != AVERROR_EOF)
                return Fail("cannot flush the sound encoder", code, error);
        }
        return Drain(_soundCodec, _soundStream, error);
    }

    int SoundLate() const { return _soundLate; }

    // Flushes everything to disk; false (file deleted) when any of it fails.
    bool Finish(std::string& error)
    {
        int code = avcodec_send_frame(_codec, nullptr);
        if (code < 0 && code != AVERROR_EOF)
            return Fail("cannot flush the encoder", code, error);
        if (!Drain(_codec, _stream, error) || !KeepUpSound(true, error))
            return false;
        code = av_write_trailer(_format);
        if (code < 0)
            return Fail("cannot finish the file", code, error);
        avio_flush(_format->pb);
        if (_format->pb->error < 0)
            return Fail("cannot write the file", _format->pb->error, error);
        if (::fsync(_fd) != 0) {
            _outOfSpace = IsOutOfSpace(AVERROR(errno));
            error = std::string("cannot sync the file: ") + std::strerror(errno);
            Abandon();
            return false;
        }
        Close();
        return true;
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
    int64_t KeyInterval() const
    {
        return std::max<int64_t>(1, std::llround(_options.keyFrameSeconds * _options.framesPerSecond));
    }

    bool Fail(const char* what, int code, std::string& error)
    {
        _outOfSpace = _outOfSpace || IsOutOfSpace(code);
        error = std::string(what) + ": " + AvError(code);
        Abandon();
        return false;
    }

    bool OpenEncoder(std::string& error)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) {
            error = "the H.264 encoder (libx264) is not available";
            return false;
        }
        _codec = avcodec_alloc_context3(codec);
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
        int code = avcodec_open2(_codec, codec, nullptr);
        if (code < 0) {
            error = "cannot open the H.264 encoder: " + AvError(code);
            return false;
        }
        _frame = av_frame_alloc();
        _frame->format = _codec->pix_fmt;
        _frame->width = _codec->width;
        _frame->height = _codec->height;
        code = av_frame_get_buffer(_frame, 0);
        if (code < 0) {
            error = "cannot allocate a picture: " + AvError(code);
            return false;
        }
        if (!Converter(_options.width, _options.height)) {
            error = "cannot convert the pictures";
            return false;
        }
        _packet = av_packet_alloc();
        return true;
    }

    bool OpenSoundEncoder(std::string& error)
    {
        // FFmpeg's own AAC encoder: always built in, no extra library.
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (!codec) {
            error = "the AAC encoder is not available";
            return false;
        }
        _soundCodec = avcodec_alloc_context3(codec);
        _soundCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        _soundCodec->sample_rate = kSoundRate;
        av_channel_layout_default(&_soundCodec->ch_layout, kSoundChannels);
        _soundCodec->bit_rate = _options.soundBitRate;
        _soundCodec->time_base = { 1, kSoundRate };
        _soundCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int code = avcodec_open2(_soundCodec, codec, nullptr);
        if (code < 0) {
            error = "cannot open the AAC encoder: " + AvError(code);
            return false;
        }
        // The encoder starts with a frame of its own (priming, taken out by no player of a
        // fragmented file): the clip's first instant of sound is given to it, so every later
        // sample plays at its own time and no stamp goes below zero.
        _soundSent = _soundStart = _soundCodec->initial_padding;
        _soundFrame = av_frame_alloc();
        _soundFrame->format = _soundCodec->sample_fmt;
        _soundFrame->sample_rate = kSoundRate;
        av_channel_layout_copy(&_soundFrame->ch_layout, &_soundCodec->ch_layout);
        _soundFrame->nb_samples = _soundCodec->frame_size > 0 ? _soundCodec->frame_size : 1024;
        code = av_frame_get_buffer(_soundFrame, 0);
        if (code < 0) {
            error = "cannot allocate a sound frame: " + AvError(code);
            return false;
        }
        return true;
    }

    // frames interleaved stereo samples (at most one encoder frame) into the encoder.
    bool EncodeSound(const float* samples, int frames, std::string& error)
    {
        int code = av_frame_make_writable(_soundFrame);
        if (code < 0)
            return Fail("cannot reuse the sound buffer", code, error);
        _soundFrame->nb_samples = frames;
        auto* left = reinterpret_cast<float*>(_soundFrame->data[0]);
        auto* right = reinterpret_cast<float*>(_soundFrame->data[1]);
        for (int i = 0; i < frames; ++i) {
            left[i] = samples[i * 2];
            right[i] = samples[i * 2 + 1];
        }
        _soundFrame->pts = _soundSent;
        _soundSent += frames;
        code = avcodec_send_frame(_soundCodec, _soundFrame);
        if (code < 0)
            return Fail("cannot encode the sound", code, error);
        return true;
    }

    int64_t SoundReceived() const { return _soundSent + static_cast<int64_t>(_soundPending.size() / kSoundChannels); }

    // RGBA/BGRA pictures of width x height to the clip's YUV 4:2:0; made again when the size
    // changes (a window resized during the recording).
    bool Converter(int width, int height)
    {
        if (_scaler && width == _scalerWidth && height == _scalerHeight)
            return true;
        const AVPixelFormat source = _options.pixelFormat == "bgra" ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA;
        _scaler = sws_getCachedContext(_scaler, width, height, source, _options.width, _options.height,
            AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        _scalerWidth = _scaler ? width : 0;
        _scalerHeight = _scaler ? height : 0;
        return _scaler != nullptr;
    }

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
        if (whence == AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(self->_fd, &st) == 0 ? st.st_size : AVERROR(errno);
        }
        off_t at = ::lseek(self->_fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }

    bool OpenMuxer(std::string& error)
    {
        int code = avformat_alloc_output_context2(&_format, nullptr, "mp4", nullptr);
        if (code < 0 || !_format) {
            error = "cannot make an MP4 file: " + AvError(code);
            return false;
        }
        constexpr int bufferSize = 256 * 1024;
        auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
        _format->pb = avio_alloc_context(buffer, bufferSize, 1, this, nullptr, &Writer::WritePacket, &Writer::Seek);
        if (!_format->pb) {
            av_free(buffer);
            error = "cannot make the file's output";
            return false;
        }
        _format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;
        _stream = avformat_new_stream(_format, nullptr);
        _stream->time_base = _codec->time_base;
        _stream->avg_frame_rate = { _options.framesPerSecond, 1 };
        _stream->r_frame_rate = { _options.framesPerSecond, 1 };
        code = avcodec_parameters_from_context(_stream->codecpar, _codec);
        if (code < 0) {
            error = "cannot describe the video stream: " + AvError(code);
            return false;
        }
        if (_soundCodec) {
            _soundStream = avformat_new_stream(_format, nullptr);
            _soundStream->time_base = _soundCodec->time_base;
            code = avcodec_parameters_from_context(_soundStream->codecpar, _soundCodec);
            if (code < 0) {
                error = "cannot describe the sound stream: " + AvError(code);
                return false;
            }
        }
        AVDictionary* muxOptions = nullptr;
        av_dict_set(&muxOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set_int(&muxOptions, "frag_duration", std::llround(_options.fragmentSeconds * 1e6), 0);
        code = avformat_write_header(_format, &muxOptions);
        av_dict_free(&muxOptions);
        if (code < 0) {
            error = "cannot write the start of the file: " + AvError(code);
            return false;
        }
        return true;
    }

    bool Drain(AVCodecContext* codec, AVStream* stream, std::string& error)
    {
        for (;;) {
            int code = avcodec_receive_packet(codec, _packet);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return true;
            if (code < 0)
                return Fail("cannot encode a frame", code, error);
            if (_packet->duration == 0)
                _packet->duration = 1;
            av_packet_rescale_ts(_packet, codec->time_base, stream->time_base);
            _packet->stream_index = stream->index;
            code = av_interleaved_write_frame(_format, _packet);
            av_packet_unref(_packet);
            if (code < 0)
                return Fail("cannot write the file", code, error);
            if (_format->pb->error < 0)
                return Fail("cannot write the file", _format->pb->error, error);
        }
    }

    void Close()
    {
        if (_format) {
            if (_format->pb) {
                av_freep(&_format->pb->buffer);
                avio_context_free(&_format->pb);
            }
            avformat_free_context(_format);
            _format = nullptr;
        }
        if (_codec)
            avcodec_free_context(&_codec);
        if (_soundCodec)
            avcodec_free_context(&_soundCodec);
        if (_frame)
            av_frame_free(&_frame);
        if (_soundFrame)
            av_frame_free(&_soundFrame);
        std::vector<float>().swap(_soundPending);
        if (_packet)
            av_packet_free(&_packet);
        if (_scaler) {
            sws_freeContext(_scaler);
            _scaler = nullptr;
        }
        if (_fd >= 0) {
            ::close(_fd);
            _fd = -1;
        }
    }

    const Mp4RecorderOptions& _options;
    std::filesystem::path _path;
    int _fd { -1 };
    bool _outOfSpace { false };
    AVCodecContext* _codec { nullptr };
    AVFormatContext* _format { nullptr };
    AVStream* _stream { nullptr };
    AVFrame* _frame { nullptr };
    AVPacket* _packet { nullptr };
    SwsContext* _scaler { nullptr };
    int _scalerWidth { 0 };
    int _scalerHeight { 0 };
    int64_t _lastPts { -1 };
    int64_t _nextKeyPts { 0 };
    int _framesWritten { 0 };
    AVCodecContext* _soundCodec { nullptr };
    AVStream* _soundStream { nullptr };
    AVFrame* _soundFrame { nullptr };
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
    std::lock_guard lock(_mutex);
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
        std::lock_guard lock(_mutex);
        if (!_finishing) {
            _finishing = true;
            _jobs.push_back({ nullptr, 0, true });
        }
        _onFinished = nullptr;
    }
    _jobReady.notify_one();
    _frameFree.notify_all();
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
    std::unique_lock lock(_mutex);
    if (!_started || _finishing || _failed)
        return nullptr;
    auto usable = _free.end();
    auto findUsable = [&] {
        usable = _free.end();
        // A frame big enough already, the one given back last first.
        for (auto it = _free.rbegin(); it != _free.rend(); ++it)
            if ((*it)->capacity() >= bytes) {
                usable = std::next(it).base();
                return true;
            }
        // Else one that may grow: larger pictures (a big window) mean fewer frames, so the pool
        // never holds more than poolFrames pictures of the clip's size (but always one).
        size_t held = 0;
        for (const auto& frame : _pool)
            held += frame->capacity();
        const size_t budget = FrameBytes(_options.width, _options.height) * static_cast<size_t>(std::max(1, _options.poolFrames));
        for (auto it = _free.rbegin(); it != _free.rend(); ++it) {
            const size_t others = held - (*it)->capacity();
            if (others == 0 || others + bytes <= budget) {
                usable = std::next(it).base();
                return true;
            }
        }
        return false;
    };
    if (!findUsable() && _options.waitForFreeFrame)
        _frameFree.wait(lock, [&] { return findUsable() || _failed; });
    if (_failed)
        return nullptr;
    if (usable == _free.end()) {
        ++_dropped;
        return nullptr;
    }
    auto* frame = *usable;
    _free.erase(usable);
    lock.unlock();
    frame->resize(bytes);
    return frame;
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
        std::unique_lock lock(_mutex);
        const bool fits = pictureWidth > 0 && pictureHeight > 0 && frame->size() == FrameBytes(pictureWidth, pictureHeight);
        if (_failed || _finishing || !fits) {
            if (!fits && !_failed && !_finishing)
                ++_dropped;
            lock.unlock();
            GiveBack(frame);
            return;
        }
        _jobs.push_back({ frame, seconds, false, pictureWidth, pictureHeight });
    }
    _jobReady.notify_one();
}

void Mp4Recorder::ReleaseFrame(std::vector<uint8_t>* frame)
{
    if (frame)
        GiveBack(frame);
}

void Mp4Recorder::GiveBack(std::vector<uint8_t>* frame)
{
    {
        std::lock_guard lock(_mutex);
        // Once the clip is through, no frame is needed again.
        if (_done)
            std::vector<uint8_t>().swap(*frame);
        _free.push_back(frame);
    }
    _frameFree.notify_all();
}

void Mp4Recorder::Finish(Callback onFinished)
{
    if (!_started || _finishing)
        return;
    _dispatcher.BeginJob();
    {
        std::lock_guard lock(_mutex);
        _finishing = true;
        _finishAwaited = true;
        _onFinished = std::move(onFinished);
        _jobs.push_back({ nullptr, 0, true });
    }
    _jobReady.notify_one();
}

int Mp4Recorder::FramesDropped() const
{
    std::lock_guard lock(_mutex);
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
    bool healthy = writer.Open(folder, stem, error);
    started.ok = healthy;
    started.path = writer.Path();
    started.error = error;
    started.outOfSpace = writer.OutOfSpace();
    if (!healthy) {
        Log::Error("Recording not started: {}", error);
        std::lock_guard lock(_mutex);
        _failed = true;
    }
    _frameFree.notify_all();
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
    auto failed = [&] {
        Log::Error("Recording failed: {}", error);
        if (_soundTap)
            _soundTap->Close();
        std::lock_guard lock(_mutex);
        _failed = true;
    };
    for (;;) {
        Job job;
        bool haveJob = false;
        {
            std::unique_lock lock(_mutex);
            auto ready = [this] { return !_jobs.empty(); };
            if (_soundTap && healthy)
                _jobReady.wait_for(lock, std::chrono::milliseconds(10), ready);
            else
                _jobReady.wait(lock, ready);
            if (!_jobs.empty()) {
                job = _jobs.front();
                _jobs.pop_front();
                haveJob = true;
            }
        }
        takeSound();
        if (!haveJob) {
            if (healthy && !writer.KeepUpSound(false, error)) {
                healthy = false;
                failed();
            }
            continue;
        }
        if (job.finish)
            break;
        if (healthy) {
            bool slotTaken = false;
            healthy = writer.Write(job.frame->data(), job.width, job.height, job.seconds, slotTaken, error);
            dropped += slotTaken ? 1 : 0;
            if (!healthy)
                failed();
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
        healthy = writer.Finish(error);
        if (!healthy)
            Log::Error("Recording failed: {}", error);
    }
    finished.ok = healthy;
    finished.error = healthy ? "" : (error.empty() ? "the recording did not start" : error);
    finished.outOfSpace = !healthy && writer.OutOfSpace();
    Callback callback;
    bool awaited = false;
    {
        std::lock_guard lock(_mutex);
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
    _frameFree.notify_all();
    // Finish counted the result as a pending job; a recorder destroyed without Finish did not.
    if (awaited)
        Post(std::move(callback), finished);
}

} // namespace wp
