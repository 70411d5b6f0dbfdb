#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layout of the feed, stored as "Prefabs/ZezIzaScreen": the list (top bar and a
// scrolling grid of video items) and the full-screen player built from VideoPlayContentView.
class ZezIzaScreenView {
public:
    static constexpr const char* kPath = "Prefabs/ZezIzaScreen";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
};
