#pragma once
#include <string>

// One entry of the short-video feed.
class ZezIzaVideoConfigItem {
public:
    // Position in the feed, 0 .. N-1.
    int Index { 0 };
    // Picture, by file name in the content's pictures folder.
    std::string Thumbnail {};
    bool IsLock { false };
    // The clip's file name in the video store.
    std::string Name {};
    // A clip shipped in the content's videos folder, by file name; empty when the video comes
    // from the video store.
    std::string LocalClip {};
};
