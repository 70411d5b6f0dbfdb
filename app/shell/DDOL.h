#pragma once
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

// Keeps its object alive across scene changes.
class DDOL : public wp::Component {
protected:
    void Awake() override { GetRuntime().DontDestroyOnLoad(GetObject()); }
};
