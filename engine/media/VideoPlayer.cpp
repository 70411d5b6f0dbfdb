#include "engine/media/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioDecoder.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoDecoder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace wp {

namespace {
    // Pictures decoded ahead of the clock: enough to ride out a slow frame, few enough to keep an
    // open player small. The bound is in bytes, so a large clip (a 720×1280 recording is 3.7 MB a
    // picture) queues fewer pictures than a phone-sized one (360×640, 0.9 MB: the most, 6): a
    // picture decodes in a few milliseconds, far less than the 33 ms it is shown, so two ahead
    // still ride out a slow frame.
    constexpr size_t kQueuedBytes = 8u << 20;
    constexpr size_t kMostQueuedFrames = 6;
    constexpr size_t kFewestQueuedFrames = 2;
    // Until it plays, a prepared player (a call's clip while it rings) keeps only the picture it
    // shows first: it is ready at once, and the rest decodes in the milliseconds after Play.
    constexpr size_t kQueuedFramesBeforePlay = 1;
    // Decoder threads of one player: a phone-sized clip decodes many times faster than it plays on
    // two, and every further frame thread holds pictures of its own.
    constexpr int kDecoderThreads = 2;
    // A frame in which the clip is this close to its end counts as the end (float rounding of
    // durations read from the container).
    constexpr double kEndTolerance = 1e-6;
    // Headless waits for the decoder are bounded: a source that never answers (a pipe, a stalled
    // network mount) must not freeze the app. Past this the picture is simply late.
    constexpr auto kLongestWait = std::chrono::seconds(10);
}

// One opened source: the worker thread that decodes it and what it hands to the main thread.
// Everything below the mutex is shared; the rest belongs to the worker.
struct VideoPlayer::Session {
    struct Entry {
        int pass { 0 };
        std::shared_ptr<VideoFrame> frame;
    };

    // Caller holds the mutex. Only buffers nobody else holds (not the one on screen) go back, and
    // only as many as the queue can take: more would be pictures held for nothing.
    void Recycle(std::shared_ptr<VideoFrame> frame)
    {
        if (frame && frame.use_count() == 1 && queue.size() + spare.size() < depth)
            spare.push_back(std::move(frame));
    }

    // Caller holds the mutex. How far ahead the worker decodes now. A queue filled while playing
    // stays as it is after a pause: its pictures are past the decoder and cannot be made again.
    size_t Limit() const { return playing ? depth : kQueuedFramesBeforePlay; }

    // Caller holds the mutex.
    size_t HeldBytes() const
    {
        size_t bytes = 0;
        for (const auto& e : queue)
            bytes += e.frame->rgba.capacity();
        for (const auto& f : spare)
            bytes += f->rgba.capacity();
        return bytes;
    }

    std::filesystem::path path;
    MainThreadDispatcher& dispatcher;
    // Runs on the main thread after the worker has something to report.
    std::function<void()> notify;

    std::mutex mutex;
    std::condition_variable workerWake;
    std::condition_variable mainWake;
    bool opened { false };
    bool failed { false };
    bool failureReported { false };
    std::string error;
    VideoInfo info;
    std::shared_ptr<const AudioClip> sound;
    std::deque<Entry> queue;
    // How many pictures the worker decodes ahead while playing; set from the picture size once
    // opened.
    size_t depth { kMostQueuedFrames };
    // Whether the main thread plays the clip (consumes pictures).
    bool playing { false };
    // Picture buffers the main thread is done with, for the worker to fill again.
    std::vector<std::shared_ptr<VideoFrame>> spare;
    bool ended { false };   // every picture of the current pass is queued
    bool loop { false };
    uint64_t rewinds { 0 }; // asked for by the main thread
    uint64_t seenRewinds { 0 }; // done by the worker
    bool quit { false };
    bool busy { false };    // counted as pending dispatcher work
    std::thread worker;

    Session(std::filesystem::path p, MainThreadDispatcher& d) : path(std::move(p)), dispatcher(d) { }

    // Caller holds the mutex.
    void SetBusy(bool b)
    {
        if (b == busy)
            return;
        busy = b;
        if (b)
            dispatcher.BeginWork();
        else
            dispatcher.EndWork();
    }

    void Start()
    {
        std::lock_guard lock(mutex);
        SetBusy(true);
        worker = std::thread([this] { Run(); });
    }

    void Shutdown()
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        workerWake.notify_all();
        mainWake.notify_all();
        if (worker.joinable())
            worker.join();
        std::lock_guard lock(mutex);
        SetBusy(false);
    }

    // Caller holds the mutex. The worker has work again: it counts as pending from now on, not only
    // once its thread wakes, so `settle` cannot slip through in between.
    void WakeWorker()
    {
        if (!quit && !failed && (rewinds != seenRewinds || (queue.size() < Limit() && !ended)))
            SetBusy(true);
        workerWake.notify_all();
    }

    // Caller holds the mutex; the notification goes out before the main thread can see the change.
    void Report() { dispatcher.Post(notify); }

    void Fail(std::string reason)
    {
        std::lock_guard lock(mutex);
        failed = true;
        error = std::move(reason);
        ended = true;
        SetBusy(false);
        Report();
        mainWake.notify_all();
    }

    void Run()
    {
        std::string err;
        VideoDecoderOptions options;
        options.threads = kDecoderThreads;
        auto decoder = VideoDecoder::Open(path, err, options);
        if (!decoder)
            return Fail(err);
        auto first = std::make_shared<VideoFrame>();
        if (!decoder->Next(*first, err))
            return Fail(err.empty() ? "it holds no pictures" : err);
        std::shared_ptr<const AudioClip> clip;
        if (decoder->Info().hasAudio) {
            auto loaded = AudioDecoder::Load(path);
            if (loaded)
                clip = loaded.clip;
            else
                Log::Warning("Video '{}' plays without sound: {}", path.filename().string(), loaded.error);
        }
        int pass = 0;
        {
            std::lock_guard lock(mutex);
            info = decoder->Info();
            const size_t pictureBytes = std::max<size_t>(1, static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 4);
            depth = std::clamp(kQueuedBytes / pictureBytes, kFewestQueuedFrames, kMostQueuedFrames);
            sound = std::move(clip);
            opened = true;
            queue.push_back({ 0, std::move(first) });
            seenRewinds = rewinds;
            Report();
        }
        mainWake.notify_all();

        for (;;) {
            bool rewind = false;
            {
                std::unique_lock lock(mutex);
                if (queue.size() >= Limit() || ended)
                    SetBusy(false);
                workerWake.wait(lock, [&] { return quit || rewinds != seenRewinds || (queue.size() < Limit() && !ended); });
                if (quit)
                    return;
                SetBusy(true);
                if (rewinds != seenRewinds) {
                    seenRewinds = rewinds;
                    queue.clear();
                    ended = false;
                    pass = 0;
                    rewind = true;
                }
            }
            if (rewind && !decoder->Rewind(err))
                return Fail(err);
            std::shared_ptr<VideoFrame> frame;
            {
                std::lock_guard lock(mutex);
                if (!spare.empty()) {
                    frame = std::move(spare.back());
                    spare.pop_back();
                }
            }
            if (!frame)
                frame = std::make_shared<VideoFrame>();
            bool got = decoder->Next(*frame, err);
            if (!got && !err.empty())
                return Fail(err);
            bool loopBack = false;
            {
                std::lock_guard lock(mutex);
                if (rewinds != seenRewinds)
                    continue; // the main thread went back to the start meanwhile
                if (got)
                    queue.push_back({ pass, std::move(frame) });
                else if (loop)
                    loopBack = true;
                else
                    ended = true;
            }
            if (loopBack) {
                // The seek runs without the lock: the main thread takes its pictures under it
                // every frame and must not wait for the file.
                const bool back = decoder->Rewind(err);
                std::lock_guard lock(mutex);
                if (rewinds != seenRewinds)
                    continue; // the main thread's own rewind seeks again
                if (back)
                    ++pass;
                else
                    ended = true;
            }
            mainWake.notify_all();
        }
    }
};

VideoPlayer::VideoPlayer() : _texture(std::make_shared<VideoTexture>()) { }

VideoPlayer::~VideoPlayer()
{
    // The audio source may be gone already; only the worker needs ending here.
    if (_session)
        _session->Shutdown();
}

VideoTiming VideoPlayer::Timing() const
{
    if (_timing)
        return *_timing;
    if (GetObject())
        if (auto* setting = GetRuntime().GetServices().Find<VideoTimingSetting>())
            return setting->timing;
    return VideoTiming::Virtual;
}

void VideoPlayer::Awake() { Sound(); }

AudioSource* VideoPlayer::Sound()
{
    // A player set up on an object that is not active yet has not woken: its sound source is made
    // on first need, so a clip prepared meanwhile keeps its sound.
    if (!_audio && GetObject()) {
        _audio = GetObject()->GetComponent<AudioSource>();
        if (!_audio)
            _audio = GetObject()->AddComponent<AudioSource>();
    }
    return _audio;
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { Close(); }

std::string VideoPlayer::SourceName() const { return _source.filename().string(); }

void VideoPlayer::SetSource(std::filesystem::path path)
{
    Stop();
    Close();
    _source = std::move(path);
}

void VideoPlayer::Release()
{
    Stop();
    Close();
}

void VideoPlayer::SetSessionPlaying(bool playing)
{
    if (!_session)
        return;
    std::lock_guard lock(_session->mutex);
    if (_session->playing == playing)
        return;
    _session->playing = playing;
    _session->WakeWorker();
}

void VideoPlayer::Close()
{
    if (_session) {
        _session->Shutdown();
        _session.reset();
    }
    if (_audio && GetObject())
        _audio->SetClip(nullptr);
    _prepared = false;
    _playRequested = false;
    _playing = false;
    _paused = false;
    _atEnd = false;
    _time = 0;
    _pass = 0;
}

void VideoPlayer::EmitEvent(const char* action)
{
    if (!GetObject())
        return;
    GetRuntime().Events().Emit("video", { { "action", action }, { "source", SourceName() } });
}

void VideoPlayer::Prepare()
{
    if (_session)
        return;
    if (_source.empty()) {
        ReportError("no source set");
        return;
    }
    EmitEvent("prepare");
    _session = std::make_shared<Session>(_source, GetRuntime().Dispatcher());
    // A report of a session that has been closed since (a new source, or the player gone) is
    // dropped: the player only listens to its current session.
    std::weak_ptr<Session> weak = _session;
    _session->notify = [this, weak] {
        if (auto s = weak.lock(); s && s == _session)
            Poll();
    };
    _session->loop = _loop;
    _session->Start();
}

bool VideoPlayer::IsPrepared() const { return _prepared; }

void VideoPlayer::Poll()
{
    if (!_session)
        return;
    std::string error;
    bool opened = false;
    {
        std::lock_guard lock(_session->mutex);
        opened = _session->opened;
        // Headless, a failure partway through the file is taken in once every good picture
        // before it has been shown, so it arrives at the same moment on any machine.
        const bool due = !opened || _session->queue.empty() || Timing() == VideoTiming::RealTime;
        if (_session->failed && !_session->failureReported && due) {
            _session->failureReported = true;
            error = _session->error;
        }
    }
    if (opened && !_prepared)
        OnPrepared();
    if (!error.empty())
        ReportError(error);
}

void VideoPlayer::OnPrepared()
{
    _prepared = true;
    std::shared_ptr<const AudioClip> sound;
    std::shared_ptr<const VideoFrame> first;
    {
        std::lock_guard lock(_session->mutex);
        sound = _session->sound;
        if (!_session->queue.empty())
            first = _session->queue.front().frame;
    }
    if (Sound())
        _audio->SetClip(sound);
    if (first)
        _texture->Present(first);
    auto session = _session;
    if (_prepareCompleted)
        _prepareCompleted(*this);
    if (session == _session && _playRequested && !_playing)
        StartPlayback();
}

void VideoPlayer::ReportError(const std::string& reason)
{
    const std::string name = SourceName();
    Log::Error("Video error: {}: {}", name.empty() ? "(none)" : name, reason);
    if (GetObject())
        GetRuntime().Events().Emit("video", { { "action", "error" }, { "source", name }, { "reason", reason } });
    _playRequested = false;
    _playing = false;
    SetSessionPlaying(false);
    if (_audio && GetObject())
        _audio->Stop();
    if (_errorReceived)
        _errorReceived(*this, reason);
}

void VideoPlayer::WaitUntilPrepared()
{
    if (!_session || _prepared)
        return;
    {
        std::unique_lock lock(_session->mutex);
        const bool answered = _session->mainWake.wait_for(lock, kLongestWait,
            [&] { return _session->opened || _session->failed || _session->quit; });
        if (!answered)
            Log::Warning("Video {} takes long to open; it plays once it is ready", SourceName());
        // A failure is reported through the dispatcher, in the next frame.
        if (!_session->opened)
            return;
    }
    Poll();
}

void VideoPlayer::Play()
{
    if (_playing)
        return;
    if (_source.empty()) {
        ReportError("no source set");
        return;
    }
    EmitEvent("play");
    _playRequested = true;
    if (!_session)
        Prepare();
    if (!_session)
        return;
    {
        // A source that already failed fails again, rather than looking as if it played.
        std::unique_lock lock(_session->mutex);
        if (_session->failed && _session->failureReported) {
            const std::string reason = _session->error;
            lock.unlock();
            ReportError(reason);
            return;
        }
    }
    if (!_prepared) {
        if (Timing() == VideoTiming::Virtual)
            WaitUntilPrepared();
        else
            Poll();
        return; // OnPrepared starts playback
    }
    StartPlayback();
}

void VideoPlayer::StartPlayback()
{
    if (!_prepared || !_session)
        return;
    {
        std::lock_guard lock(_session->mutex);
        if (_session->failed)
            return;
    }
    if (_atEnd) {
        Rewind();
        _atEnd = false;
    }
    _playRequested = false;
    _playing = true;
    SetSessionPlaying(true);
    _startFrame = GetRuntime().GetTime().frameCount;
    if (_audio && _audio->Clip()) {
        if (_paused) {
            _audio->UnPause();
        } else {
            _audio->SetTime(_time);
            _audio->Play();
        }
    }
    _paused = false;
}

void VideoPlayer::Pause()
{
    if (_playRequested && !_playing) {
        _playRequested = false;
        EmitEvent("pause");
        return;
    }
    if (!_playing)
        return;
    _playing = false;
    SetSessionPlaying(false);
    _paused = true;
    if (_audio)
        _audio->Pause();
    EmitEvent("pause");
}

void VideoPlayer::Stop()
{
    const bool active = _playing || _paused || _playRequested;
    _playRequested = false;
    _playing = false;
    SetSessionPlaying(false);
    _paused = false;
    if (_audio && GetObject())
        _audio->Stop();
    if (_session && (_time > 0 || _pass > 0 || _atEnd))
        Rewind();
    _atEnd = false;
    if (active)
        EmitEvent("stop");
}

void VideoPlayer::Rewind()
{
    _time = 0;
    _pass = 0;
    if (!_session)
        return;
    std::lock_guard lock(_session->mutex);
    ++_session->rewinds;
    _session->queue.clear();
    _session->ended = false;
    _session->WakeWorker();
}

bool VideoPlayer::IsPlaying() const { return _playing || _playRequested; }

bool VideoPlayer::IsPaused() const { return _paused; }

double VideoPlayer::Time() const { return _time; }

double VideoPlayer::Length() const { return _prepared ? _session->info.duration : 0.0; }

int VideoPlayer::Width() const { return _prepared ? _session->info.width : 0; }

int VideoPlayer::Height() const { return _prepared ? _session->info.height : 0; }

size_t VideoPlayer::BufferedPictureBytes() const
{
    if (!_session)
        return 0;
    std::lock_guard lock(_session->mutex);
    return _session->HeldBytes();
}

void VideoPlayer::SetLooping(bool loop)
{
    _loop = loop;
    if (!_session)
        return;
    std::lock_guard lock(_session->mutex);
    _session->loop = loop;
}

void VideoPlayer::SetOutputGroup(AudioMixerGroup* group)
{
    if (Sound())
        _audio->SetOutputGroup(group);
}

void VideoPlayer::SetMute(bool mute)
{
    if (Sound())
        _audio->SetMute(mute);
}

bool VideoPlayer::Mute() const { return _audio && _audio->Mute(); }

void VideoPlayer::SetVolume(float volume)
{
    if (Sound())
        _audio->SetVolume(volume);
}

void VideoPlayer::ClearTexture() { _texture->Clear(); }

void VideoPlayer::Update()
{
    Poll();
    if (!_playing || !_session)
        return;
    const wp::Time& time = GetRuntime().GetTime();
    // The frame in which playback started is its time 0.
    if (time.frameCount != _startFrame) {
        if (_audio && _audio->Clip() && _audio->IsPlaying())
            _time = _audio->Time();
        else
            _time += time.unscaledDeltaTime;
    }
    const double length = _session->info.duration;
    if (length > 0 && _time + kEndTolerance >= length) {
        ShowPictureAt(length);
        ReachEnd();
        return;
    }
    ShowPictureAt(_time);
    // A failure behind the picture just shown is due now.
    Poll();
}

void VideoPlayer::ShowPictureAt(double t)
{
    std::shared_ptr<VideoFrame> pick;
    const bool realTime = Timing() == VideoTiming::RealTime;
    std::unique_lock lock(_session->mutex);
    for (;;) {
        bool popped = false;
        while (!_session->queue.empty()) {
            auto& e = _session->queue.front();
            if (e.pass > _pass || (e.pass == _pass && e.frame->time > t))
                break;
            if (e.pass == _pass) {
                _session->Recycle(std::move(pick));
                pick = std::move(e.frame);
            } else {
                _session->Recycle(std::move(e.frame));
            }
            _session->queue.pop_front();
            popped = true;
        }
        if (popped)
            _session->WakeWorker();
        // Headless: wait until the picture for t is certain (a later one is queued, or the pass
        // has no more), so that what shows never depends on the decoder's speed.
        if (realTime || !_session->queue.empty() || _session->ended || _session->failed || _session->quit)
            break;
        if (_session->mainWake.wait_for(lock, kLongestWait) == std::cv_status::timeout)
            break;
    }
    if (!pick)
        return;
    // The picture that leaves the screen can be filled again once the renderer has let go of it
    // (the renderer copies on upload and keeps no reference).
    auto previous = std::const_pointer_cast<VideoFrame>(_texture->Frame());
    _texture->Present(std::move(pick));
    _session->Recycle(std::move(previous));
}

void VideoPlayer::ReachEnd()
{
    EmitEvent("ended");
    if (_loop) {
        // The worker goes on into the next pass by itself, unless looping was turned on after it
        // had reached the end.
        bool nextPassComing = false;
        {
            std::lock_guard lock(_session->mutex);
            nextPassComing = !_session->ended;
            for (const auto& e : _session->queue)
                nextPassComing = nextPassComing || e.pass > _pass;
        }
        if (nextPassComing)
            ++_pass;
        else
            Rewind();
        _time = 0;
        _startFrame = GetRuntime().GetTime().frameCount;
        if (_audio && _audio->Clip())
            _audio->Play();
    } else {
        _playing = false;
        SetSessionPlaying(false);
        _atEnd = true;
        _time = _session->info.duration;
        if (_audio)
            _audio->Stop();
    }
    if (_loopPointReached)
        _loopPointReached(*this);
}

} // namespace wp
