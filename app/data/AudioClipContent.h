#pragma once
#include <string>

// One entry of the sound board.
class AudioClipContent {
public:
    std::string Name {};
    // Free from the start (new users get it unlocked).
    bool IsUnlocked { false };
    // Position in the list, 0 .. N-1.
    int Id { 0 };
    // The sound, by file name in the content's sounds folder.
    std::string Clip {};
    // Picture, by file name in the content's pictures folder.
    std::string Icon {};
};
