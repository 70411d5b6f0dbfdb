#pragma once
#include "engine/core/Expected.h"

#include <filesystem>
#include <string>

namespace wp {

// Whether a file opens as a video the player can show: a container we play (MP4/MOV, Matroska,
// AVI), a video stream with a codec we can decode, and a duration. When it does not, the error is
// the reason in a few words ("no video stream"). Only the file itself is read: playlists and
// other formats that name further files or addresses are refused, not followed. Safe on any
// thread; reads the header only, a few milliseconds for a clip.
Expected<void> ProbeVideoFile(const std::filesystem::path& path);

} // namespace wp
