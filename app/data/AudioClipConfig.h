#pragma once
#include "app/data/AudioClipContent.h"
#include "app/data/GameConfig.h"

#include <string>
#include <vector>

class ContentLoader;

// The sound board's playlist.
class AudioClipConfig : public GameConfig {
public:
    AudioClipConfig() = default;
    explicit AudioClipConfig(std::vector<AudioClipContent> contents) : _contents(std::move(contents)) { }

    const std::vector<AudioClipContent>& Contents() const { return _contents; }
    // Authoring: each Id becomes its position.
    void SetIndex();

    // The authoring lists the entries were made from (sound and picture file names).
    std::vector<std::string> audioClips {};
    std::vector<std::string> sprites {};

private:
    friend class ContentLoader;

    std::vector<AudioClipContent> _contents {};
};
