#pragma once

namespace wp {
class AspectRatioFitter;
class Object;
class RawImage;
class Runtime;
} // namespace wp
class CharacterManager;

// The AR part of the home scene: the AR root (the AR camera and light, the camera-picture canvas
// seen by that camera, the three characters and the two bound markers) and the character
// registry. Reads the AR content (ARContent) and offers it as a service for the AR screen's
// template. The AR root starts inactive; the AR controller (RecordManager::Build) takes it over.
class ARRoot {
public:
    struct Parts {
        // Raw: what the builder has just made, for the caller to wire up at once; nothing keeps it.
        wp::Object* root { nullptr };
        CharacterManager* characters { nullptr };
        wp::RawImage* preview { nullptr };
        wp::AspectRatioFitter* fitter { nullptr };
        float videoLength { 10 };
    };

    static Parts Build(wp::Runtime& runtime);
};
