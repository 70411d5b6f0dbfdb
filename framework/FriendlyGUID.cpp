/*
 * Draws one integer and formats it as hexadecimal, so 255 becomes "ff".
 */
#include "framework/FriendlyGUID.h"

#include "engine/core/Runtime.h"

#include <fmt/format.h>

std::string FriendlyGUID::NewId_FromRandomInt()
{
    const int value = wp::Runtime::Current().Rng().Range(0, 2147483647);
    return fmt::format("{:x}", value);
}
