#pragma once
#include "engine/core/Component.h"

#include <string>

// One value kept in the runtime's preferences under Key (set with the scene). Every write is
// saved at once: a value that waited for the app's orderly quit would be lost by a crash.
class GameSaver : public wp::Component {
public:
    std::string Key {};

    int IntValue() const;
    void SetIntValue(int value);
    float FloatValue() const;
    void SetFloatValue(float value);
    std::string StringValue() const;
    void SetStringValue(const std::string& value);
    bool HasValue() const;
};
