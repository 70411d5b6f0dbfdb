#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

class VideoPlayContent;

// The authored layout of the feed's full-screen player, stored as the template
// "Prefabs/VideoPlayContent": a black full-screen object "VideoPlayContent" with the video
// picture, the touch area _btnShowUI and the controls (_btnBack, _btnPrev, _btnPause, _btnPlay,
// _btnNext). The feed screen's template builds it under its own root (Build) and calls Init.
class VideoPlayContentView {
public:
    static constexpr const char* kPath = "Prefabs/VideoPlayContent";
    static void Register(wp::Runtime& runtime);
    // The root object; its VideoPlayContent component is VideoPlayContentOf(root).
    static wp::Object* Build(wp::Object* parent);
    static VideoPlayContent* VideoPlayContentOf(wp::Object* root);
};
