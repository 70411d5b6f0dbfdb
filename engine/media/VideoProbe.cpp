#include "engine/media/VideoProbe.h"

#include "engine/media/FfmpegPtr.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace wp {

namespace {

// The containers of our clips and recordings. A downloaded file decides which demuxer opens it,
// so the list keeps out those that would read other files or addresses (HLS, concat, image2).
constexpr const char* kPlayableFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi";

using ff::ErrorText;

} // namespace

Expected<void> ProbeVideoFile(const std::filesystem::path& path)
{
    // avformat_open_input frees the context itself when it fails, so it is owned only once open.
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        return Unexpected("out of memory");
    AVDictionary* options = nullptr;
    if (av_dict_set(&options, "format_whitelist", kPlayableFormats, 0) < 0
        || av_dict_set(&options, "protocol_whitelist", "file", 0) < 0) {
        av_dict_free(&options);
        avformat_free_context(opened);
        return Unexpected("out of memory");
    }
    int r = avformat_open_input(&opened, path.string().c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0)
        return Unexpected("not a video file (" + ErrorText(r) + ")");
    ff::InputPtr input(opened);
    int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Most containers describe their streams in the header; the others need a look at the packets.
    if (index < 0 || input->streams[index]->codecpar->width <= 0) {
        r = avformat_find_stream_info(input.get(), nullptr);
        if (r < 0)
            return Unexpected("cannot read its streams (" + ErrorText(r) + ")");
        index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    if (index < 0)
        return Unexpected("no video stream");
    const AVStream* stream = input->streams[index];
    if (stream->codecpar->codec_id == AV_CODEC_ID_NONE || !avcodec_find_decoder(stream->codecpar->codec_id))
        return Unexpected("no decoder for its pictures");
    const bool hasDuration = input->duration > 0 || (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE);
    if (!hasDuration)
        return Unexpected("no duration");
    return {};
}

} // namespace wp
