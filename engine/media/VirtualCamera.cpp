/*
 * Acts as a camera by sliding a window over a still picture. Open picks an offered size, loads the
 * picture as a slightly larger YUV backdrop and starts a thread that, for each frame, takes a
 * buffer from the LiveCameraPicture, converts the current window into it and publishes it. The
 * backdrop does not change once the thread runs, so it is read without a lock. Dropping the
 * drifter held by the picture's stop action ends and joins the thread.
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

constexpr size_t kScalerSlack = 256;
constexpr double kZoom = 1.08;    // slack around the picture for the drift
constexpr double kPeriodX = 23.0; // seconds of one sway left and right
// The two periods have no common factor, so the combined path repeats only after 23 × 31 = 713
// seconds.
constexpr double kPeriodY = 31.0;
constexpr double kPi = 3.14159265358979323846;

// Kept as YUV 4:2:0, as a camera's own pictures are: under half the memory of RGBA (5 MB instead
// of 13 at 1080×1920), and each picture's conversion to RGBA doubles as its copy. Sizes are even.
struct Backdrop {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> yuv;
    // Where plane i (Y, U, V) starts in `yuv`.
    size_t Offset(int i) const
    {
        // For a 4×2 picture luma takes 8 bytes and each chroma plane 2, so the planes start at 0,
        // 8 and 10.
        const size_t luma = size_t(width) * height, chroma = size_t(width / 2) * (height / 2);
        return i == 0 ? 0 : i == 1 ? luma : luma + chroma;
    }
    int Stride(int i) const { return i == 0 ? width : width / 2; }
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
    // Each exit goes through here. These calls accept null pointers, so it works however far the
    // setup got, and ok is read by reference at that moment.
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
    // A decoder may hold back its picture until it knows the input is over; the null packet tells
    // it so and drains it.
    if (!decoded && avcodec_send_packet(codec, nullptr) >= 0 && avcodec_receive_frame(codec, frame) >= 0)
        decoded = true;
    if (!decoded || frame->width <= 0 || frame->height <= 0) {
        error = "the backdrop picture cannot be decoded: " + path.string();
        return done();
    }
    // The larger ratio makes the picture cover both sides. A 1080×1920 source for a 1080×1920
    // camera gets scale 1.08, so 1166.4 and 2073.6 become 1166×2074, leaving 86 and 154 pixels to
    // drift in.
    double scale = std::max(double(width) / frame->width, double(height) / frame->height) * kZoom;
    // The maximum keeps the backdrop at least as large as the camera picture, so the slack is
    // never negative; adding 1 and clearing the low bit rounds up to even.
    out.width = (std::max(width, int(std::lround(frame->width * scale))) + 1) & ~1;
    out.height = (std::max(height, int(std::lround(frame->height * scale))) + 1) & ~1;
    sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), out.width, out.height,
        AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) {
        error = "the backdrop picture cannot be converted";
        return done();
    }
    out.yuv.assign(size_t(out.width) * out.height * 3 / 2 + 64, 0);
    uint8_t* planes[4] = { out.yuv.data() + out.Offset(0), out.yuv.data() + out.Offset(1), out.yuv.data() + out.Offset(2), nullptr };
    int strides[4] = { out.Stride(0), out.Stride(1), out.Stride(2), 0 };
    ok = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
    if (!ok)
        error = "the backdrop picture cannot be converted";
    return done();
}

// The thread and what it reads. The camera picture is a plain pointer because its stop action
// holds this object, and a shared one would form a cycle.
struct Drifter {
    std::shared_ptr<const Backdrop> backdrop;
    LiveCameraPicture* picture { nullptr };
    std::atomic<bool> stop { false };
    std::thread thread;

    ~Drifter()
    {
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
        SwsContext* convert = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!convert) {
            picture->Fail("the backdrop picture cannot be converted");
            return;
        }
        for (int64_t n = 0; !stop; ++n) {
            double t = double(n) / fps;
            // Even offsets keep the chroma rows and columns in step with the luma.
            int x = int(std::lround(slackX * (0.5 + 0.5 * std::sin(2 * kPi * t / kPeriodX)))) & ~1;
            // With 154 pixels of slack the first frame has sine 0, giving 77 and, made even, 76.
            // The offset stays within 0 to 154, so the window never leaves the backdrop.
            int y = int(std::lround(slackY * (0.5 + 0.5 * std::sin(2 * kPi * t / kPeriodY)))) & ~1;
            std::vector<uint8_t> buffer = picture->Acquire();
            // swscale writes whole blocks of pixels: the last row may run past the picture.
            buffer.resize(size_t(w) * h * 4 + kScalerSlack);
            const uint8_t* yuv = backdrop->yuv.data();
            // Chroma planes are half size both ways, so the window's start is halved there: y 76
            // begins at chroma row 38.
            const uint8_t* from[4] = { yuv + backdrop->Offset(0) + size_t(y) * backdrop->Stride(0) + x,
                yuv + backdrop->Offset(1) + size_t(y / 2) * backdrop->Stride(1) + x / 2,
                yuv + backdrop->Offset(2) + size_t(y / 2) * backdrop->Stride(2) + x / 2, nullptr };
            const int fromStrides[4] = { backdrop->Stride(0), backdrop->Stride(1), backdrop->Stride(2), 0 };
            uint8_t* to[4] = { buffer.data(), nullptr, nullptr, nullptr };
            const int toStrides[4] = { w * 4, 0, 0, 0 };
            sws_scale(convert, from, fromStrides, 0, h, to, toStrides);
            picture->Publish(std::move(buffer));
            // The deadline is counted from the start, so sleep errors do not add up and a late
            // frame is followed by a shorter wait. Sleeping at most 5 ms at a time lets a stop be
            // noticed soon, which keeps the join short.
            auto next = start + step * (n + 1);
            while (!stop && Clock::now() < next)
                std::this_thread::sleep_for(std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(5)));
        }
        sws_freeContext(convert);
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
    drifter->picture = picture.get();
    Drifter* raw = drifter.get();
    // The thread gets a raw pointer: a shared one would keep the drifter alive from inside its own
    // loop, and the destructor that stops the loop would never run.
    raw->thread = std::thread([raw] { raw->Run(fps); });
    // After Open returns, the action's captured pointer keeps the drifter alive; resetting it runs
    // the destructor, which waits until the thread has ended.
    picture->SetStopAction([drifter]() mutable { drifter.reset(); });
    Log::Info("Camera \"{}\" opened at {}x{}, {} fps", deviceName, size.width, size.height, fps);
    return picture;
}

} // namespace wp
