#include "engine/media/VideoProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace wp {

namespace {

// The containers of our clips and recordings. A downloaded file decides which demuxer opens it,
// so the list keeps out those that would read other files or addresses (HLS, concat, image2).
constexpr const char* kPlayableFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi";

std::string AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct FormatCloser {
    AVFormatContext* format { nullptr };
    ~FormatCloser() { avformat_close_input(&format); }
};

} // namespace

std::string ProbeVideoFile(const std::filesystem::path& path)
{
    FormatCloser input;
    input.format = avformat_alloc_context();
    if (!input.format)
        return "out of memory";
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kPlayableFormats, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int r = avformat_open_input(&input.format, path.string().c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0)
        return "not a video file (" + AvErrorText(r) + ")";
    int index = av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Most containers describe their streams in the header; the others need a look at the packets.
    if (index < 0 || input.format->streams[index]->codecpar->width <= 0) {
        r = avformat_find_stream_info(input.format, nullptr);
        if (r < 0)
            return "cannot read its streams (" + AvErrorText(r) + ")";
        index = av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    if (index < 0)
        return "no video stream";
    const AVStream* stream = input.format->streams[index];
    if (stream->codecpar->codec_id == AV_CODEC_ID_NONE || !avcodec_find_decoder(stream->codecpar->codec_id))
        return "no decoder for its pictures";
    const bool hasDuration = input.format->duration > 0 || (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE);
    if (!hasDuration)
        return "no duration";
    return {};
}

} // namespace wp
