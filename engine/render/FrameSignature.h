#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace wp {

class Camera3D;
class DirectionalLight;
class MeshRenderer;
struct Affine2;
struct Matrix4;
struct UiDrawItem;
struct UiDrawList;

// Everything a frame's pixels depend on, written out as a stream of words: two frames with equal
// signatures draw the same picture, so a host can leave the second one undrawn. It reads what
// the drawing reads (the draw list's places, alphas and clips; each graphic's colour, tint,
// picture, run-time texture and its version, text and style; the 3D camera, light and meshes at
// their world placements) rather than trusting change marks: a colour or a text set directly on
// a graphic marks nothing, yet changes pixels. The words are compared exactly, not hashed, so two
// different frames never pass for one.
class FrameSignature {
public:
    void Clear() { _words.clear(); }
    bool operator==(const FrameSignature& o) const { return _words == o._words; }
    size_t Size() const { return _words.size(); }

    void Add(uint64_t v) { _words.push_back(v); }
    void Add(float v);
    void Add(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void Add(std::string_view s);
    void Add(Vec2 v);
    void Add(Vec3 v);
    void Add(const Color& c);
    void Add(const Rect& r);
    void Add(const Affine2& m);
    void Add(const Matrix4& m);

    void AddDrawItem(const UiDrawItem& item);
    // Each canvas with its render mode and items.
    void AddDrawList(const UiDrawList& list);
    // The 3D scene as the world renderer would draw it (nothing without a camera).
    void AddWorld(const Camera3D* camera, const DirectionalLight* light, const std::vector<MeshRenderer*>& meshes);

private:
    std::vector<uint64_t> _words;
};

} // namespace wp
