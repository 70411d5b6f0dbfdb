#pragma once
#include <array>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wp::test {

// What ffprobe says about a media file: the streams, the container and every video frame's
// time and key flag. An unreadable file gives `readable` false.
struct ProbedVideo {
    bool readable { false };
    int videoStreams { 0 };
    int audioStreams { 0 };
    std::string codec;
    int width { 0 };
    int height { 0 };
    std::string frameRate; // r_frame_rate, e.g. "30/1"
    double duration { 0 };  // of the video, from the last decoded frame's end
    std::vector<double> frameTimes;
    std::vector<double> keyFrameTimes;
    // The first sound stream, where there is one.
    std::string audioCodec;
    int audioSampleRate { 0 };
    int audioChannels { 0 };
    int64_t audioBitRate { 0 };
    double audioDuration { 0 }; // from the last decoded sound frame's end
};

inline std::string RunCapture(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 65536> buffer {};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

// Each inner quote closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. Between single quotes the shell takes the rest literally.
inline std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline ProbedVideo Probe(const std::filesystem::path& file)
{
    ProbedVideo v;
    std::string text = RunCapture("ffprobe -v error -print_format json -show_streams -show_frames "
                                  "-show_entries frame=pts_time,pkt_duration_time,key_frame,media_type "
        + ShellQuote(file.string()) + " 2>/dev/null");
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("streams"))
        return v;
    for (auto& s : doc["streams"]) {
        if (s.value("codec_type", "") == "video") {
            ++v.videoStreams;
            v.codec = s.value("codec_name", "");
            v.width = s.value("width", 0);
            v.height = s.value("height", 0);
            v.frameRate = s.value("r_frame_rate", "");
        } else if (s.value("codec_type", "") == "audio") {
            if (++v.audioStreams == 1) {
                v.audioCodec = s.value("codec_name", "");
                v.audioSampleRate = std::stoi(s.value("sample_rate", "0"));
                v.audioChannels = s.value("channels", 0);
                v.audioBitRate = std::stoll(s.value("bit_rate", "0"));
            }
        }
    }
    for (auto& f : doc.value("frames", nlohmann::json::array())) {
        if (!f.contains("pts_time"))
            continue;
        double t = std::stod(f["pts_time"].get<std::string>());
        double d = f.contains("pkt_duration_time") ? std::stod(f["pkt_duration_time"].get<std::string>()) : 0.0;
        if (f.value("media_type", "") == "audio") {
            v.audioDuration = std::max(v.audioDuration, t + d);
            continue;
        }
        if (f.value("media_type", "") != "video")
            continue;
        v.frameTimes.push_back(t);
        if (f.value("key_frame", 0) == 1)
            v.keyFrameTimes.push_back(t);
        v.duration = std::max(v.duration, t + d);
    }
    v.readable = v.videoStreams > 0 && !v.frameTimes.empty();
    return v;
}

// The first sound stream decoded as ffplay would play it (edit lists and encoder delay applied),
// mixed down to mono float at 48 kHz; empty without sound.
inline std::vector<float> DecodeSound(const std::filesystem::path& file)
{
    const std::string raw = RunCapture("ffmpeg -v error -i " + ShellQuote(file.string())
        + " -map 0:a:0 -ac 1 -ar 48000 -f f32le - 2>/dev/null");
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

// The mean brightness (0-255) of every video frame, in order.
inline std::vector<int> FrameBrightness(const std::filesystem::path& file)
{
    const std::string raw = RunCapture("ffmpeg -v error -i " + ShellQuote(file.string())
        + " -map 0:v:0 -vf scale=1:1:flags=area,format=gray -f rawvideo - 2>/dev/null");
    std::vector<int> brightness;
    for (unsigned char c : raw)
        brightness.push_back(c);
    return brightness;
}

inline float Peak(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, samples[i] < 0 ? -samples[i] : samples[i]);
    return peak;
}

} // namespace wp::test
