#pragma once
#include "engine/core/Math.h"

#include <string>

class ContentReader;

// The authored settings of the AR root (tables/ARSceneConfig.json): the preference key of the
// character choice, the characters' walking speed, the two bound markers, the AR camera's pose
// and the recording length handed to the record button.
struct ARSceneConfig {
    std::string _key { "ARCharacterType" };
    float _speed { 0.8f };
    wp::Vec3 _minPos { -0.45f, 0, 1.0f };
    wp::Vec3 _maxPos { 0.45f, 0, 2.8f };
    wp::Vec3 CameraPosition { 0, 0.85f, -0.8f };
    wp::Vec3 CameraRotation { 14, 0, 0 };
    float CameraFieldOfView { 60 };
    float _videoLength { 10 };

    // Problems go to the reader; fields it could not read keep the defaults above.
    static ARSceneConfig Read(ContentReader& reader);
    static constexpr const char* kFile = "ARSceneConfig.json";
};
