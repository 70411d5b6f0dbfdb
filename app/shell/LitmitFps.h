#pragma once
#include "engine/core/Component.h"

// Sets the frame rate the app aims for, with vertical sync off, on its first frame.
class LitmitFps : public wp::Component {
public:
    int targetFrameRate { 60 };

protected:
    void Start() override
    {
        GetRuntime().SetVSync(false);
        GetRuntime().SetTargetFrameRate(targetFrameRate);
    }
};
