#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the sound board, stored as "Prefabs/MusicPlayerSpace.MusicPlayerScreen".
class MusicPlayerScreenView {
public:
    static constexpr const char* kPath = "Prefabs/MusicPlayerSpace.MusicPlayerScreen";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
