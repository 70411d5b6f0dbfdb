#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the home screen, stored as the view template "Prefabs/HomeScreen".
class HomeScreenView {
public:
    static constexpr const char* kPath = "Prefabs/HomeScreen";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
