/*
 * Turns a haptic kind into its id text, a string literal the caller never frees.
 */
#include "app/shell/EHapticType.h"

const char* EHapticTypeName(EHapticType type)
{
    switch (type) {
    case EHapticType::Selection: return "Selection";
    case EHapticType::Success: return "Success";
    case EHapticType::Warning: return "Warning";
    case EHapticType::Failure: return "Failure";
    case EHapticType::LightImpact: return "LightImpact";
    case EHapticType::MediumImpact: return "MediumImpact";
    case EHapticType::HeavyImpact: return "HeavyImpact";
    case EHapticType::RigidImpact: return "RigidImpact";
    case EHapticType::SoftImpact: return "SoftImpact";
    case EHapticType::None: return "None";
    }
    // Reached only by values outside the enum, such as a cast 12, which also give "None".
    return "None";
}
