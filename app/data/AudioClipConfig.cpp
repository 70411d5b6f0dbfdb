/*
 * Renumbers the sound board's entries so that each Id equals its list position, the rule
 * ContentLoader::ReadSoundBoard enforces.
 */
#include "app/data/AudioClipConfig.h"

void AudioClipConfig::SetIndex()
{
    for (size_t i = 0; i < _contents.size(); ++i)
        _contents[i].Id = static_cast<int>(i);
}
