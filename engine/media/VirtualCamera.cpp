/*
 * Simulates a camera by moving a crop window over one still picture. Open picks a size, loads the
 * backdrop slightly larger than that size, and starts a thread that copies a shifted window into a
 * buffer for each picture and publishes it. The backdrop is not written after loading, so the
 * thread reads it without a lock. The picture's stop action holds the thread's owner, and letting
 * go of it ends the thread.
 */
#include "engine/media/VirtualCamera.h"

#include "engine/core/Log.h"
#include "engine/platform/LiveCameraPicture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace wp {

namespace {

constexpr double kZoom = 1.08;    // slack around the picture for the drift
constexpr double kPeriodX = 23.0; // seconds of one sway left and right
constexpr double kPeriodY = 31.0;
constexpr double kPi = 3.14159265358979323846;

// The scaled picture as tightly packed RGBA rows, at least as large as the camera picture in both
// directions.
struct Backdrop {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> rgba;
};

// Decodes the picture and scales it to cover width × height with kZoom to spare.
bool LoadBackdrop(const std::filesystem::path& path, int width, int height, Backdrop& out, std::string& error)
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    bool ok = false;
    // Every exit goes through here. The free functions accept null, so it works however far the
    // setup got, and ok stays false until the conversion succeeds.
    auto done = [&] {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        return ok;
    };
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 || format->nb_streams < 1) {
        error = "no backdrop picture " + path.string();
        return done();
    }
    AVCodecParameters* parameters = format->streams[0]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!codec || avcodec_parameters_to_context(codec, parameters) < 0 || avcodec_open2(codec, decoder, nullptr) < 0) {
        error = "the backdrop picture cannot be decoded: " + path.string();
        return done();
    }
    bool decoded = false;
    while (!decoded && av_read_frame(format, packet) >= 0) {
        if (avcodec_send_packet(codec, packet) >= 0 && avcodec_receive_frame(codec, frame) >= 0)
            decoded = true;
        av_packet_unref(packet);
    }
    // A decoder may hold its picture back until the input ends; a null packet signals the end and
    // drains it.
    if (!decoded && avcodec_send_packet(codec, nullptr) >= 0 && avcodec_receive_frame(codec, frame) >= 0)
        decoded = true;
    if (!decoded || frame->width <= 0 || frame->height <= 0) {
        error = "the backdrop picture cannot be decoded: " + path.string();
        return done();
    }
    // The larger ratio makes the picture cover both sides. A 1000×1000 picture for 720×1280 has
    // ratios 0.72 and 1.28, so the scale is 1.28 * 1.08 = 1.3824 and the backdrop is 1382×1382.
    double scale = std::max(double(width) / frame->width, double(height) / frame->height) * kZoom;
    // The lower bound keeps rounding from making the backdrop smaller than the camera picture,
    // which would make the slack in Run negative.
    out.width = std::max(width, int(std::lround(frame->width * scale)));
    out.height = std::max(height, int(std::lround(frame->height * scale)));
    sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), out.width, out.height,
        AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) {
        error = "the backdrop picture cannot be converted";
        return done();
    }
    out.rgba.assign(size_t(out.width) * out.height * 4 + 64, 0);
    uint8_t* planes[4] = { out.rgba.data(), nullptr, nullptr, nullptr };
    int strides[4] = { out.width * 4, 0, 0, 0 };
    ok = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
    if (!ok)
        error = "the backdrop picture cannot be converted";
    return done();
}

// Owns the drawing thread and what it reads. The picture is a plain pointer, so it must outlive
// the thread.
struct Drifter {
    std::shared_ptr<const Backdrop> backdrop;
    LiveCameraPicture* picture { nullptr };
    std::atomic<bool> stop { false };
    std::thread thread;

    ~Drifter()
    {
        // The thread uses this object's members, so it has to end before they are destroyed.
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    void Run(int fps)
    {
        using Clock = std::chrono::steady_clock;
        auto start = Clock::now();
        auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        int w = picture->Width(), h = picture->Height();
        int slackX = backdrop->width - w, slackY = backdrop->height - h;
        for (int64_t n = 0; !stop; ++n) {
            // Time comes from the picture number, not the clock, so the drift advances evenly even
            // when a picture is late.
            double t = double(n) / fps;
            // Maps the sine from -1..1 to 0..slack, so the window never leaves the backdrop. With
            // a slack of 662, x starts at 331 and reaches 662 after 5.75 s, a quarter of the
            // period.
            int x = int(std::lround(slackX * (0.5 + 0.5 * std::sin(2 * kPi * t / kPeriodX))));
            int y = int(std::lround(slackY * (0.5 + 0.5 * std::sin(2 * kPi * t / kPeriodY))));
            std::vector<uint8_t> buffer = picture->Acquire();
            for (int row = 0; row < h; ++row)
                std::memcpy(buffer.data() + size_t(row) * w * 4,
                    backdrop->rgba.data() + (size_t(row + y) * backdrop->width + x) * 4, size_t(w) * 4);
            picture->Publish(std::move(buffer));
            // Counted from the start, so delays do not add up; after a late picture the next ones
            // follow without sleeping until the schedule is met.
            auto next = start + step * (n + 1);
            // Sleeps at most 5 ms at a time, so a stop request is noticed soon.
            while (!stop && Clock::now() < next)
                std::this_thread::sleep_for(std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(5)));
        }
    }
};

} // namespace

const std::vector<CameraSize>& VirtualCamera::OfferedSizes()
{
    static const std::vector<CameraSize> sizes = { { 720, 1280 }, { 1080, 1920 }, { 1280, 720 }, { 1920, 1080 } };
    return sizes;
}

VirtualCamera::VirtualCamera(std::filesystem::path backdrop) : _backdrop(std::move(backdrop)) { }

std::vector<CameraDevice> VirtualCamera::Devices()
{
    std::error_code ec;
    // The error code overload reports a failed check as false instead of throwing.
    if (!std::filesystem::is_regular_file(_backdrop, ec))
        return {};
    return { { Name, true } };
}

std::shared_ptr<CameraPicture> VirtualCamera::Open(const std::string& deviceName, const CameraRequest& request)
{
    if (deviceName != Name) {
        Log::Error("Camera \"{}\" cannot be opened: no such device", deviceName);
        return nullptr;
    }
    CameraSize size = NearestCameraSize(OfferedSizes(), request);
    auto backdrop = std::make_shared<Backdrop>();
    std::string error;
    if (!LoadBackdrop(_backdrop, size.width, size.height, *backdrop, error)) {
        Log::Error("Camera \"{}\" cannot be opened: {}", deviceName, error);
        return nullptr;
    }
    constexpr int fps = 30;
    LiveCameraPicture::Options options;
    options.deviceName = deviceName;
    options.width = size.width;
    options.height = size.height;
    options.fps = fps;
    auto picture = std::make_shared<LiveCameraPicture>(options);
    auto drifter = std::make_shared<Drifter>();
    drifter->backdrop = std::move(backdrop);
    // Not a shared pointer: the picture keeps the drifter through its stop action, and a reference
    // back would keep both alive forever.
    drifter->picture = picture.get();
    Drifter* raw = drifter.get();
    // Started only after the backdrop and picture are set, since Run reads both at once. It
    // captures a plain pointer because a thread owning the drifter could end up joining itself.
    raw->thread = std::thread([raw] { raw->Run(fps); });
    picture->SetStopAction([drifter]() mutable { drifter.reset(); });
    Log::Info("Camera \"{}\" opened at {}x{}, {} fps", deviceName, size.width, size.height, fps);
    return picture;
}

} // namespace wp
