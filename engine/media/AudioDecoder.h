#pragma once
#include "engine/core/Expected.h"
#include "engine/media/AudioClip.h"

#include <filesystem>
#include <memory>
#include <string>

namespace wp {

// A loaded clip (never null), or why there is none: "Cannot load audio clip '<path>': <reason>".
using AudioLoadResult = Expected<std::shared_ptr<const AudioClip>>;

// Reads a sound file (WAV, OGG, MP3, AAC, M4A / MP4 audio; anything FFmpeg decodes) into a clip in
// the mixer's format (48 kHz, 16-bit; mono files stay mono and play at full level on both channels).
// The whole file is decoded at once: clips are short, and the audio thread then never waits for a
// decoder. Files longer than MaxSeconds are refused rather than filling memory.
//
// Load is safe on any thread and from several threads at once; a worker decodes and hands the
// result to the main thread through the runtime's dispatcher.
class AudioDecoder {
public:
    static constexpr double MaxSeconds = 30 * 60;

    static AudioLoadResult Load(const std::filesystem::path& path);
};

} // namespace wp
