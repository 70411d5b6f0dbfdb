/*
 * Draws a caller's clip from the runtime's random generator, so a non-empty list needs a current
 * runtime.
 */
#include "app/data/CallVideoConfigItem.h"

#include "engine/core/Runtime.h"

std::string CallVideoConfigItem::GetRandomClipName() const
{
    // Returning here keeps the empty range 0 to 0 away from the generator and the index below.
    if (ClipName.empty())
        return {};
    return ClipName[static_cast<size_t>(wp::Runtime::Current().Rng().Range(0, static_cast<int>(ClipName.size())))];
}
