/*
 * Reads a capture device through FFmpeg on a thread of its own and hands finished RGBA pictures to
 * a LiveCameraPicture. Open does all the setup on the calling thread and starts the thread last;
 * from then on Run reads packets, decodes them and has Convert publish each frame. The picture's
 * stop action holds the Reader, whose destructor raises the stop flag and joins the thread before
 * the FFmpeg objects are freed.
 */
#include "engine/media/CameraDeviceReader.h"

#include "engine/core/Log.h"
#include "engine/media/FfmpegPtr.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <thread>

extern "C" {
#include <libavdevice/version_major.h>
}

namespace wp {

namespace {

// swscale's vector code may write a little past the last row.
constexpr size_t kScalerSlack = 64;

// Gives plain words for the errors that mean the device went away or ran out, and FFmpeg's own
// text for the rest.
std::string AvError(int code)
{
    if (code == AVERROR(ENODEV) || code == AVERROR(EIO))
        return "the device is gone";
    if (code == AVERROR_EOF)
        return "the device ended its pictures";
    return ff::ErrorText(code);
}

// The YUVJ formats have the same memory layout as their YUV counterparts and differ only in using
// the full 0-255 range. The plain format is returned for the scaler and the range is reported
// separately, for Convert to set.
AVPixelFormat WithoutFullRange(AVPixelFormat format, bool& fullRange)
{
    fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    default:
        fullRange = false;
        return format;
    }
}

struct Reader {
    ff::InputPtr format;
    ff::CodecPtr codec;
    ff::ScalerPtr sws;
    ff::PacketPtr packet;
    ff::FramePtr frame;
    int stream { -1 };
    std::atomic<bool> stop { false };
    LiveCameraPicture* picture { nullptr };
    CameraReaderOptions options;
    std::thread thread;

    // The thread goes before the FFmpeg objects it reads (members are freed after this body).
    ~Reader()
    {
        // Set before the join: Run tests it on each turn, and Interrupted makes FFmpeg give up a
        // blocking call, so the join does not wait for the device.
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    // FFmpeg calls this during blocking input work; a nonzero answer aborts the operation with an
    // error.
    static int Interrupted(void* self) { return static_cast<Reader*>(self)->stop.load() ? 1 : 0; }

    bool Convert()
    {
        int w = picture->Width(), h = picture->Height();
        bool fullRange = false;
        AVPixelFormat source = WithoutFullRange(static_cast<AVPixelFormat>(frame->format), fullRange);
        // The frame's own size and format are used each time, so a change in the stream rebuilds
        // the scaler while equal settings reuse it. The output keeps the picture's size, whatever
        // the frame's is.
        ff::CacheScaler(sws, frame->width, frame->height, source, w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR);
        if (!sws)
            return false;
        // Without the source range set to 1, the scaler would take the samples as limited range
        // (luma 16-235) and clip dark and bright tones. The other settings are read first and
        // passed back unchanged.
        if (fullRange) {
            int* table = nullptr;
            int* inverse = nullptr;
            int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
            if (sws_getColorspaceDetails(sws.get(), &inverse, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >= 0)
                sws_setColorspaceDetails(sws.get(), inverse, 1, table, dstRange, brightness, contrast, saturation);
        }
        std::vector<uint8_t> buffer = picture->Acquire();
        // Four bytes per pixel plus the slack: 640 x 480 needs 1228800 + 64 = 1228864 bytes. Rows
        // are packed, with a stride of w * 4, so the slack lies after the last row.
        buffer.resize(size_t(w) * h * 4 + kScalerSlack);
        uint8_t* planes[4] = { buffer.data(), nullptr, nullptr, nullptr };
        int strides[4] = { w * 4, 0, 0, 0 };
        // The result is the number of rows written; zero or an error leaves the buffer
        // unpublished.
        if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
            return false;
        picture->Publish(std::move(buffer));
        return true;
    }

    void Run()
    {
        // A stall is noticed by the picture itself (on the main thread).
        while (!stop) {
            int status = av_read_frame(format.get(), packet.get());
            // Non-blocking input answers this when no picture is ready yet; the short sleep keeps
            // the loop from spinning on a core.
            if (status == AVERROR(EAGAIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (status < 0) {
                // A stop can itself end the read with an error, through Interrupted, and that is
                // no failure of the device.
                if (!stop)
                    picture->Fail(AvError(status));
                return;
            }
            if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) >= 0) {
                // One packet may yield no frame or several, so the decoder is emptied before the
                // next packet goes in. A frame that cannot be converted is skipped and reading
                // goes on.
                while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
                    Convert();
                    av_frame_unref(frame.get());
                }
            }
            // Reached for packets of other streams and rejected ones too, since the same packet
            // object is filled again by the next read.
            av_packet_unref(packet.get());
        }
    }
};

// libavdevice and what it depends on (libavfilter and its many libraries) cost about 17 MB of
// resident memory in every process that links them; only opening a camera device needs them, so
// they are loaded then, once, and kept.
void RegisterDevices()
{
    static std::once_flag once;
    // A failed load also counts as the one call: it is logged once, not tried again, and later
    // opens fail at the input format lookup unless that format is already registered.
    std::call_once(once, [] {
        const std::string library = "libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR);
        // The handle is never closed, because the registered device formats point into the
        // library. The major version in the name comes from the headers compiled against, so the
        // loaded library matches them.
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
        auto* registerAll = handle ? reinterpret_cast<void (*)()>(::dlsym(handle, "avdevice_register_all")) : nullptr;
        if (!registerAll) {
            const char* why = ::dlerror();
            Log::Error("Camera devices cannot be opened: {}", why ? why : library + " has no avdevice_register_all");
            return;
        }
        registerAll();
    });
}

} // namespace

// Each early return releases what was made so far through the owning pointers. No thread runs
// until every step that can report an error has passed, so such errors reach the caller as the
// return value and not through the picture.
Expected<std::shared_ptr<LiveCameraPicture>> CameraDeviceReader::Open(const std::string& deviceName,
    const CameraInput& input, int fps, const CameraReaderOptions& options)
{
    RegisterDevices();
    auto fail = [](const std::string& why) { return Unexpected(why); };
    const AVInputFormat* inputFormat = av_find_input_format(input.format.c_str());
    if (!inputFormat)
        return fail("no device input \"" + input.format + "\" in this FFmpeg");

    // Made before the format context, whose interrupt callback keeps this address; later moves of
    // the owning pointer do not change it.
    auto reader = std::make_unique<Reader>();
    reader->options = options;
    // avformat_open_input frees the context itself when it fails, so it is owned only once open.
    AVFormatContext* opening = avformat_alloc_context();
    if (!opening)
        return fail("out of memory");
    opening->interrupt_callback = { &Reader::Interrupted, reader.get() };
    // Non-blocking reads let the reader notice a stop or a stall instead of hanging in the driver.
    opening->flags |= AVFMT_FLAG_NONBLOCK;
    AVDictionary* dictionary = nullptr;
    int status = 0;
    // After the first option that cannot be stored the rest are skipped, and status carries the
    // error past the open call.
    for (auto& [key, value] : input.options)
        if (status >= 0)
            status = av_dict_set(&dictionary, key.c_str(), value.c_str(), 0);
    if (status >= 0)
        status = avformat_open_input(&opening, input.url.c_str(), inputFormat, &dictionary);
    else
        avformat_free_context(opening);
    // avformat_open_input leaves the options it did not recognise in the dictionary, so it is
    // freed on success as well.
    av_dict_free(&dictionary);
    if (status < 0)
        return fail(AvError(status));
    reader->format.reset(opening);
    reader->stream = av_find_best_stream(reader->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (reader->stream < 0)
        return fail("no video stream");
    AVCodecParameters* parameters = reader->format->streams[reader->stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        return fail(std::string("no decoder for ") + avcodec_get_name(parameters->codec_id));
    reader->codec.reset(avcodec_alloc_context3(decoder));
    if (!reader->codec || avcodec_parameters_to_context(reader->codec.get(), parameters) < 0)
        return fail("the decoder cannot be set up");
    // One decoding thread: frame threads would add a picture of delay to a live view.
    reader->codec->thread_count = 1;
    if ((status = avcodec_open2(reader->codec.get(), decoder, nullptr)) < 0)
        return fail(AvError(status));
    // The picture is created with this size before any frame is decoded, so it has to be known
    // from the stream's parameters.
    if (parameters->width <= 0 || parameters->height <= 0)
        return fail("the device reports no picture size");
    reader->packet.reset(av_packet_alloc());
    reader->frame.reset(av_frame_alloc());
    if (!reader->packet || !reader->frame)
        return fail("out of memory");

    LiveCameraPicture::Options pictureOptions;
    pictureOptions.deviceName = deviceName;
    pictureOptions.width = parameters->width;
    pictureOptions.height = parameters->height;
    pictureOptions.fps = fps;
    pictureOptions.rotation = options.rotation;
    pictureOptions.mirrored = options.mirrored;
    pictureOptions.stallSeconds = options.stallSeconds;
    auto picture = std::make_shared<LiveCameraPicture>(pictureOptions);
    // A plain pointer, because the picture holds the reader through its stop action and a shared
    // pointer back would keep both alive forever.
    reader->picture = picture.get();
    Reader* raw = reader.get();
    // Started after every field Run uses is set; from here the packet, frame, codec and scaler
    // belong to that thread until it is joined.
    raw->thread = std::thread([raw] { raw->Run(); });
    // The picture owns the reader: stopping it (or dropping the picture) joins the thread.
    std::shared_ptr<Reader> owned(std::move(reader));
    // Capturing a shared_ptr keeps the lambda copyable, which a unique_ptr would not. The reset
    // runs ~Reader once no other reference is left, and a second call finds the pointer empty and
    // does nothing.
    picture->SetStopAction([owned]() mutable { owned.reset(); });
    return std::shared_ptr<LiveCameraPicture>(std::move(picture));
}

} // namespace wp
