#pragma once
#include "engine/core/Math.h"
#include "engine/render/Matrix4.h"

#include <SDL.h>
#include <vector>

namespace wp {

class Camera3D;
class DirectionalLight;
class MeshRenderer;
class Runtime;

// Draws the 3D scene: every active mesh renderer is transformed on the CPU, lit per vertex
// (Lambert: one directional light plus ambient; a textured mesh in its flat colours), clipped at the camera's near plane, and its
// front-facing triangles are sorted back to front by their mean depth (painter's algorithm;
// triangles spanning a wide depth range, like a floor, are cut smaller first) and drawn in a
// single SDL_RenderGeometry call. Buffers are kept between frames so steady frames do not allocate.
class WorldRenderer {
public:
    struct Stats {
        int meshes { 0 };
        int triangles { 0 }; // drawn, after culling and clipping
    };

    // The first active camera of the loaded scenes and what it sees; draws nothing without one.
    Stats Draw(SDL_Renderer* renderer, Runtime& runtime, const Rect& viewport);
    // Finds the camera, the light and the mesh renderers of the loaded scenes, for
    // DrawCollected (and for the frame's signature) without a second walk of the tree.
    void Collect(Runtime& runtime);
    const Camera3D* CollectedCamera() const { return _camera; }
    const DirectionalLight* CollectedLight() const { return _light; }
    const std::vector<MeshRenderer*>& CollectedMeshes() const { return _found; }
    Stats DrawCollected(SDL_Renderer* renderer, const Rect& viewport);
    Stats Draw(SDL_Renderer* renderer, const Camera3D& camera, const std::vector<MeshRenderer*>& meshes,
        const DirectionalLight* light, const Rect& viewport);

private:
    struct CameraVertex {
        Vec3 p; // camera space
        SDL_Color c;
    };
    struct Triangle {
        float depth;
        int first; // index into _clipped
        int count; // 3 or more (a clipped triangle becomes a convex polygon)
    };

    void AddTriangle(const CameraVertex& a, const CameraVertex& b, const CameraVertex& c, float nearClip, float farClip, int depth = 0);
    void ClipAndAdd(const CameraVertex& a, const CameraVertex& b, const CameraVertex& c, float nearClip);

    Camera3D* _camera { nullptr };
    DirectionalLight* _light { nullptr };
    std::vector<MeshRenderer*> _found;
    std::vector<CameraVertex> _vertices;
    std::vector<CameraVertex> _clipped;
    std::vector<Triangle> _triangles;
    std::vector<SDL_Vertex> _out;
};

} // namespace wp
