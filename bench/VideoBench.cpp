// Video: decode throughput of our decoder (decode + conversion to RGBA, no display) against the
// ffmpeg tool on the same clip with the same thread count; the main-thread cost of presenting one
// 360×640 picture (upload + draw); a 20 MB download through the video store against curl from the
// same loopback server (a plain one that writes the whole body in large sends, so that the
// server is not what limits either: the test support's server, with its per-request handling,
// tops out near 350 MB/s where curl reads above 1 GB/s); the memory one open player holds.
//
// The clip is a shipped 360×640 call clip looped to two minutes (1800 pictures), so the ffmpeg
// tool's start-up is a small part of its time.
#include "app/data/AppSettings.h"
#include "app/video/DownloadManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/VideoDecoder.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/HttpClient.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"

// The test suite's loopback server, built into this benchmark as it is (benchmarks do not link the
// test support library).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace wp;
namespace fs = std::filesystem;

namespace {

fs::path WorkDir()
{
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / fmt::format("wp_video_bench_{}", ::getpid());
        fs::create_directories(d);
        std::atexit([] { std::error_code ec; fs::remove_all(fs::temp_directory_path() / fmt::format("wp_video_bench_{}", ::getpid()), ec); });
        return d;
    }();
    return dir;
}

fs::path ShippedClip() { return fs::path(WP_BINARY_DIR) / "content" / "videos" / "call_woodknocker_1.mp4"; }

// The shipped clip looped to about two minutes, without re-encoding.
const fs::path& LongClip()
{
    static fs::path clip = [] {
        fs::path out = WorkDir() / "long.mp4";
        std::string cmd = fmt::format("ffmpeg -v error -y -stream_loop 14 -i '{}' -c copy '{}'", ShippedClip().string(), out.string());
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "could not make %s\n", out.c_str());
        return out;
    }();
    return clip;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_DecodeToRgba(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    int64_t pictures = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        VideoDecoderOptions options;
        options.threads = threads;
        auto decoder = VideoDecoder::Open(LongClip(), options);
        if (!decoder) {
            state.SkipWithError(decoder.error().c_str());
            return;
        }
        VideoFrame frame;
        for (auto got = (*decoder)->Next(frame); got && *got; got = (*decoder)->Next(frame))
            ++pictures;
        benchmark::DoNotOptimize(frame.rgba.data());
        seconds += Seconds(start);
    }
    state.counters["fps"] = static_cast<double>(pictures) / seconds;
}
BENCHMARK(BM_DecodeToRgba)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the ffmpeg tool decoding the same clip to RGBA and dropping it.
void BM_FfmpegToolDecodeToRgba(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const std::string cmd = fmt::format("ffmpeg -v error -threads {} -i '{}' -an -pix_fmt rgba -f null - </dev/null", threads, LongClip().string());
    double seconds = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        seconds += Seconds(start);
        pictures += 1800;
    }
    state.counters["fps"] = static_cast<double>(pictures) / seconds;
}
BENCHMARK(BM_FfmpegToolDecodeToRgba)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Main-thread cost of one new video picture on screen: the player hands it over, the renderer
// uploads it and draws the screen-filling picture (540×960, the window's default size).
void BM_PresentPicture(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Runtime rt;
    Object* canvas = rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* picture = rt.CreateObject("Picture", canvas);
    picture->GetTransform().StretchToParent();
    auto* image = picture->AddComponent<RawImage>();
    auto texture = std::make_shared<VideoTexture>();
    image->SetTexture(texture);

    // Two real decoded pictures, shown in turn so that every frame uploads.
    auto decoder = VideoDecoder::Open(ShippedClip());
    if (!decoder) {
        state.SkipWithError(decoder.error().c_str());
        return;
    }
    std::shared_ptr<VideoFrame> frames[2] = { std::make_shared<VideoFrame>(), std::make_shared<VideoFrame>() };
    (void)(*decoder)->Next(*frames[0]);
    for (int i = 0; i < 15; ++i)
        (void)(*decoder)->Next(*frames[1]);

    auto renderer = Renderer::ForSurface(width, height);
    FrameRenderer drawing(*renderer);
    drawing.Draw(rt);
    std::vector<double> ms;
    size_t n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        texture->Present(frames[++n % 2]);
        drawing.Draw(rt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))]; };
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
}
BENCHMARK(BM_PresentPicture)->Args({ 540, 960 })->Args({ 360, 640 })->Unit(benchmark::kMicrosecond);

std::string TwentyMegabytes()
{
    std::string body(20 * 1024 * 1024, '\0');
    uint32_t x = 12345;
    for (auto& c : body) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return body;
}

// Serves one body to every GET on loopback: headers, then the body in large sends, each
// connection closed after its answer.
class PlainServer {
public:
    explicit PlainServer(std::string body) : _body(std::move(body))
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listener, 16) != 0
            || ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            for (;;) {
                const int fd = ::accept(_listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                Answer(fd);
                ::close(fd);
            }
        });
    }
    ~PlainServer()
    {
        ::shutdown(_listener, SHUT_RDWR);
        ::close(_listener);
        if (_thread.joinable())
            _thread.join();
    }
    std::string Url(const std::string& path) const { return fmt::format("http://127.0.0.1:{}{}", _port, path); }

private:
    void Answer(int fd)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<size_t>(n));
        }
        const std::string head = fmt::format(
            "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: {}\r\nConnection: close\r\n\r\n", _body.size());
        const bool headOnly = request.rfind("HEAD ", 0) == 0;
        for (const std::string* part : std::initializer_list<const std::string*> { &head, headOnly ? nullptr : &_body }) {
            size_t sent = 0;
            while (part && sent < part->size()) {
                const ssize_t n = ::send(fd, part->data() + sent, std::min<size_t>(part->size() - sent, 4 << 20), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += static_cast<size_t>(n);
            }
        }
    }

    std::string _body;
    int _listener { -1 };
    uint16_t _port { 0 };
    std::thread _thread;
};

PlainServer& Server()
{
    static PlainServer server(TwentyMegabytes());
    return server;
}

// The store's whole path: request, temporary file, flush to disk, rename, callback in a frame.
void BM_StoreDownload20MB(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    auto& server = Server();
    double seconds = 0;
    for (auto _ : state) {
        fs::path data = WorkDir() / "store";
        fs::remove_all(data);
        Runtime rt;
        rt.GetPaths().persistentDataPath = data;
        rt.GetServices().Provide<AppSettings>(std::make_shared<AppSettings>());
        rt.GetServices().Provide<HttpClient>(std::make_shared<HttpClient>(rt.Dispatcher(), rt.Events()));
        auto* store = rt.CreateObject("DownloadManager")->AddComponent<DownloadManager>();
        store->DownloadMainURL = server.Url("/videos/");
        bool done = false;
        bool ok = false;
        auto start = std::chrono::steady_clock::now();
        store->DownloadVideo("big.mp4", [&](bool result) { done = true; ok = result; }, 60);
        // Frames as a paced loop runs them, without the frame wait: the callback arrives within a
        // millisecond of the end of the transfer, and the main thread does not compete with the
        // transfer for a core.
        while (!done) {
            rt.Step(0.001);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seconds += Seconds(start);
        if (!ok) {
            state.SkipWithError("download failed");
            return;
        }
    }
    state.counters["MB_per_s"] = 20.0 * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_StoreDownload20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownload20MB(benchmark::State& state)
{
    auto& server = Server();
    const fs::path out = WorkDir() / "curl.bin";
    const std::string cmd = fmt::format("curl -s -f -o '{}' '{}'", out.string(), server.Url("/videos/big.mp4"));
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        seconds += Seconds(start);
    }
    state.counters["MB_per_s"] = 20.0 * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_CurlDownload20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

size_t HeapBytes()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// What one open, playing player holds: its decoder and its worker, the pictures decoded ahead, the
// picture on screen and the clip's sound.
void BM_OpenPlayerMemory(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    double heap = 0;
    double resident = 0;
    for (auto _ : state) {
        Runtime rt;
        auto mixer = std::make_shared<AudioMixer>();
        rt.GetServices().Provide<AudioMixer>(mixer);
        malloc_trim(0);
        const size_t heapBefore = HeapBytes();
        const size_t residentBefore = ResidentBytes();
        auto* player = rt.CreateObject("Player")->AddComponent<VideoPlayer>();
        player->SetSource(ShippedClip());
        player->Play();
        for (int i = 0; i < 120; ++i) {
            rt.Step(1.0 / 60);
            mixer->Advance(1.0 / 60);
        }
        heap = static_cast<double>(HeapBytes() - heapBefore);
        resident = static_cast<double>(ResidentBytes() - residentBefore);
        benchmark::DoNotOptimize(player);
    }
    state.counters["heap_MB"] = heap / (1024 * 1024);
    state.counters["rss_MB"] = resident / (1024 * 1024);
}
BENCHMARK(BM_OpenPlayerMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
