#include "engine/media/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Mutex.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioDecoder.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoDecoder.h"

#include <algorithm>
#include <chrono>
#include <deque>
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
// What both threads touch is guarded by the mutex (the compiler checks it); the decoder itself is
// the worker's alone, so it opens, decodes and seeks without the lock the main thread waits on.
struct VideoPlayer::Session {
    struct Entry {
        int pass { 0 };
        std::shared_ptr<VideoFrame> frame;
    };

    // Only buffers nobody else holds (not the one on screen) go back, and only as many as the
    // queue can take: more would be pictures held for nothing.
    void Recycle(std::shared_ptr<VideoFrame> frame) WP_REQUIRES(mutex)
    {
        if (frame && frame.use_count() == 1 && queue.size() + spare.size() < depth)
            spare.push_back(std::move(frame));
    }

    // How far ahead the worker decodes now. A queue filled while playing stays as it is after a
    // pause: its pictures are past the decoder and cannot be made again.
    size_t Limit() const WP_REQUIRES(mutex) { return playing ? depth : kQueuedFramesBeforePlay; }

    size_t HeldBytes() const WP_REQUIRES(mutex)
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

    mutable Mutex mutex;
    ConditionVariable workerWake;
    ConditionVariable mainWake;
    bool opened WP_GUARDED_BY(mutex) { false };
    bool failed WP_GUARDED_BY(mutex) { false };
    bool failureReported WP_GUARDED_BY(mutex) { false };
    std::string error WP_GUARDED_BY(mutex);
    // Written once by the worker before it sets `opened` (under the lock), and read by the main
    // thread only once it has seen `opened`: it needs no lock after that.
    VideoInfo info;
    std::shared_ptr<const AudioClip> sound WP_GUARDED_BY(mutex);
    std::deque<Entry> queue WP_GUARDED_BY(mutex);
    // How many pictures the worker decodes ahead while playing; set from the picture size once
    // opened.
    size_t depth WP_GUARDED_BY(mutex) { kMostQueuedFrames };
    // Whether the main thread plays the clip (consumes pictures).
    bool playing WP_GUARDED_BY(mutex) { false };
    // Picture buffers the main thread is done with, for the worker to fill again.
    std::vector<std::shared_ptr<VideoFrame>> spare WP_GUARDED_BY(mutex);
    bool ended WP_GUARDED_BY(mutex) { false }; // every picture of the current pass is queued
    bool loop WP_GUARDED_BY(mutex) { false };
    uint64_t rewinds WP_GUARDED_BY(mutex) { 0 };     // asked for by the main thread
    uint64_t seenRewinds WP_GUARDED_BY(mutex) { 0 }; // done by the worker
    bool quit WP_GUARDED_BY(mutex) { false };
    bool busy WP_GUARDED_BY(mutex) { false }; // counted as pending dispatcher work
    std::thread worker;

    Session(std::filesystem::path p, MainThreadDispatcher& d) : path(std::move(p)), dispatcher(d) { }

    void SetBusy(bool b) WP_REQUIRES(mutex)
    {
        if (b == busy)
            return;
        busy = b;
        if (b)
            dispatcher.BeginWork();
        else
            dispatcher.EndWork();
    }

    void Start(bool looping)
    {
        MutexLock lock(mutex);
        loop = looping;
        SetBusy(true);
        worker = std::thread([this] { Run(); });
    }

    void Shutdown()
    {
        {
            MutexLock lock(mutex);
            quit = true;
        }
        workerWake.NotifyAll();
        mainWake.NotifyAll();
        if (worker.joinable())
            worker.join();
        MutexLock lock(mutex);
        SetBusy(false);
    }

    // The worker has work again: it counts as pending from now on, not only once its thread
    // wakes, so `settle` cannot slip through in between.
    void WakeWorker() WP_REQUIRES(mutex)
    {
        if (!quit && !failed && (rewinds != seenRewinds || (queue.size() < Limit() && !ended)))
            SetBusy(true);
        workerWake.NotifyAll();
    }

    // Under the lock, so the notification goes out before the main thread can see the change.
    void Report() WP_REQUIRES(mutex) { dispatcher.Post(notify); }

    void Fail(std::string reason) WP_EXCLUDES(mutex)
    {
        MutexLock lock(mutex);
        failed = true;
        error = std::move(reason);
        ended = true;
        SetBusy(false);
        Report();
        mainWake.NotifyAll();
    }

    void Run() WP_EXCLUDES(mutex)
    {
        VideoDecoderOptions options;
        options.threads = kDecoderThreads;
        auto made = VideoDecoder::Open(path, options);
        if (!made)
            return Fail(made.error());
        std::unique_ptr<VideoDecoder> decoder = std::move(made).value();
        auto first = std::make_shared<VideoFrame>();
        if (auto got = decoder->Next(*first); !got || !*got)
            return Fail(got ? "it holds no pictures" : got.error());
        std::shared_ptr<const AudioClip> clip;
        if (decoder->Info().hasAudio) {
            auto loaded = AudioDecoder::Load(path);
            if (loaded)
                clip = *loaded;
            else
                Log::Warning("Video '{}' plays without sound: {}", path.filename().string(), loaded.error());
        }
        int pass = 0;
        {
            MutexLock lock(mutex);
            info = decoder->Info();
            const size_t pictureBytes = std::max<size_t>(1, static_cast<size_t>(info.width) * static_cast<size_t>(info.height) * 4);
            depth = std::clamp(kQueuedBytes / pictureBytes, kFewestQueuedFrames, kMostQueuedFrames);
            sound = std::move(clip);
            opened = true;
            queue.push_back({ 0, std::move(first) });
            seenRewinds = rewinds;
            Report();
        }
        mainWake.NotifyAll();

        for (;;) {
            bool rewind = false;
            {
                MutexLock lock(mutex);
                if (queue.size() >= Limit() || ended)
                    SetBusy(false);
                while (!quit && rewinds == seenRewinds && (queue.size() >= Limit() || ended))
                    workerWake.Wait(lock);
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
            // The decoder is the worker's: its seeks and reads run without the lock.
            if (rewind)
                if (auto back = decoder->Rewind(); !back)
                    return Fail(std::move(back).error());
            std::shared_ptr<VideoFrame> frame;
            {
                MutexLock lock(mutex);
                if (!spare.empty()) {
                    frame = std::move(spare.back());
                    spare.pop_back();
                }
            }
            if (!frame)
                frame = std::make_shared<VideoFrame>();
            auto next = decoder->Next(*frame);
            if (!next)
                return Fail(std::move(next).error());
            const bool got = *next;
            bool loopBack = false;
            {
                MutexLock lock(mutex);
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
                const bool back = decoder->Rewind().has_value();
                MutexLock lock(mutex);
                if (rewinds != seenRewinds)
                    continue; // the main thread's own rewind seeks again
                if (back)
                    ++pass;
                else
                    ended = true;
            }
            mainWake.NotifyAll();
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
    MutexLock lock(_session->mutex);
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
    _session->Start(_loop);
}

bool VideoPlayer::IsPrepared() const { return _prepared; }

void VideoPlayer::Poll()
{
    if (!_session)
        return;
    std::string error;
    bool opened = false;
    {
        MutexLock lock(_session->mutex);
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
        MutexLock lock(_session->mutex);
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
        MutexLock lock(_session->mutex);
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        bool answered = true;
        while (answered && !(_session->opened || _session->failed || _session->quit))
            answered = _session->mainWake.WaitUntil(lock, deadline)
                || _session->opened || _session->failed || _session->quit;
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
        MutexLock lock(_session->mutex);
        if (_session->failed && _session->failureReported) {
            const std::string reason = _session->error;
            lock.Unlock();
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
        MutexLock lock(_session->mutex);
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
    MutexLock lock(_session->mutex);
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
    MutexLock lock(_session->mutex);
    return _session->HeldBytes();
}

void VideoPlayer::SetLooping(bool loop)
{
    _loop = loop;
    if (!_session)
        return;
    MutexLock lock(_session->mutex);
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
    MutexLock lock(_session->mutex);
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
        if (!_session->mainWake.WaitFor(lock, kLongestWait))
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
            MutexLock lock(_session->mutex);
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
