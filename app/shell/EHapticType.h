#pragma once

// The kinds of haptic feedback. Every kind gives the same short vibration; the kind is reported
// with it (the `haptic` event's type).
enum class EHapticType {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

// The id text of a kind ("LightImpact").
const char* EHapticTypeName(EHapticType type);
