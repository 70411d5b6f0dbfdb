#pragma once
#include <string>
#include <vector>

// One caller of the call table.
class CallVideoConfigItem {
public:
    int Index { 0 };
    std::string Name {};
    // Pictures, by file name in the content's pictures folder.
    std::string Avatar {};
    std::string CallBG {};
    bool IsLock { false };
    // Run-time marks, never authored or saved.
    std::string CurrentClipName {};
    bool IsDownloaded { false };
    // Clip file names in the video store.
    std::vector<std::string> ClipName {};

    // One of ClipName, each with equal chance; empty when the list is.
    std::string GetRandomClipName() const;
};
