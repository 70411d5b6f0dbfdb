#pragma once
#include "engine/core/Math.h"
#include "engine/render/GlContext.h"
#include "engine/render/Matrix4.h"
#include "engine/render/WorldRenderer.h"

#include <SDL.h>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wp {

class Camera3D;
class DirectionalLight;
class Mesh;
class MeshRenderer;

// The 3D scene through OpenGL ES 3 (GlContext): a depth buffer, 4× multisampling, per-pixel
// lighting (the directional key light with a soft highlight, an ambient that runs from the sky's
// colour on upward faces to a darker ground colour on downward ones, a soft rim towards the
// edges), and, when the light asks for it, a contact shadow on the ground plane: a soft round
// shade under each mesh that stands on or near the ground, lighter the higher it is (the shadow
// lies under everything the scene draws, over the camera picture). Only the part of the
// viewport the meshes (and their shadows) can reach is drawn and read back, straight into a
// streaming SDL texture that is laid over the SDL_Renderer's target with its alpha, between the
// camera picture and the interface. On a software rasteriser (llvmpipe) a large layer is drawn
// at a reduced size and scaled up by GL (kSoftwarePixelBudget). A textured mesh's texture
// (shared by a model's parts) is uploaded once, mipmapped, and multiplies its vertex colours.
class GlWorldRenderer {
public:
    // Nothing when there is no GL (error says why).
    static std::unique_ptr<GlWorldRenderer> Create(std::string& error);
    ~GlWorldRenderer();

    WorldRenderer::Stats Draw(SDL_Renderer* renderer, const Camera3D& camera, const std::vector<MeshRenderer*>& meshes,
        const DirectionalLight* light, const Rect& viewport);
    // Draw in two halves, so that the GL thread draws while this one draws what lies under the
    // layer: Begin reads the scene and starts; Finish waits and lays the layer over the target
    // (call it before anything that must go over the 3D scene). The scene must not change
    // between the two.
    void Begin(SDL_Renderer* renderer, const Camera3D& camera, const std::vector<MeshRenderer*>& meshes,
        const DirectionalLight* light, const Rect& viewport);
    WorldRenderer::Stats Finish();
    // The window's way, a frame behind: lays over the target the layer started by the last call
    // (GL drew it while the main thread went on), and starts this frame's scene when it changed
    // (sceneChanged false: the scene is the one last started, nothing new is drawn). The main
    // thread waits only when GL is a whole frame behind, or when there is nothing yet to show for
    // this view (the first frame, a new size): then it draws this frame's layer and waits for it.
    WorldRenderer::Stats DrawPipelined(SDL_Renderer* renderer, const Camera3D& camera, const std::vector<MeshRenderer*>& meshes,
        const DirectionalLight* light, const Rect& viewport, bool sceneChanged);
    // A layer is being drawn that no frame has laid over the target yet: the next frame must be
    // drawn to show it.
    bool HasPendingLayer() const { return _inFlight >= 0; }
    // Forgets the pipelined layers (the scene was covered or went away).
    void DropPipelined();

    // The layer alone: straight-alpha RGBA rows (top first) of `area`, the part of the viewport
    // (in its pixels, origin top left) the scene reaches; empty area when nothing is seen.
    WorldRenderer::Stats Render(const Camera3D& camera, const std::vector<MeshRenderer*>& meshes, const DirectionalLight* light,
        const Rect& viewport, std::vector<uint8_t>& rgba, SDL_Rect& area);

    const std::string& Description() const { return _gl->Description(); }
    // A GL call failed: the caller draws with something else from now on.
    bool Failed() const { return _failed; }

private:
    struct Item {
        std::shared_ptr<Mesh> mesh;
        Matrix4 world;
        Color tint;
        Vec3 low;    // the middle of the world bounds' bottom
        Vec2 extent; // half the world bounds across x and z
    };
    struct GpuMesh;
    struct GpuTexture;
    struct Gpu;

    GlWorldRenderer() = default;
    bool Collect(const Camera3D& camera, const std::vector<MeshRenderer*>& meshes, const DirectionalLight* light,
        const Rect& viewport, SDL_Rect& area);
    // Where the layer goes: ARGB words, rows top first, pitch bytes apart.
    struct Target {
        void* pixels;
        int pitch;
    };
    // What the GL thread draws from, read on the main thread.
    struct Frame {
        glm::mat4 viewProjection {};
        Rect viewport {};
        Vec3 eye, toLight, lightColor;
        Color ambient {};
        bool groundShadow { false };
        float groundHeight { 0 }, shadowStrength { 0 }, shadowFade { 1 };
    };
    void RenderOnGlThread(const SDL_Rect& area, const Target& out);
    // A layer of the screen: the GL thread writes one while the other is laid over the target.
    struct Layer {
        SDL_Texture* texture { nullptr };
        SDL_Renderer* owner { nullptr };
        int width { 0 }, height { 0 }; // the texture's
        SDL_Rect area {};               // the part of the target it covers
        Rect viewport {};
        WorldRenderer::Stats stats;
    };
    bool StartLayer(int slot, SDL_Renderer* renderer, const Camera3D& camera, const std::vector<MeshRenderer*>& meshes,
        const DirectionalLight* light, const Rect& viewport);
    void WaitForLayer(); // the one in flight becomes the ready one
    WorldRenderer::Stats LayOver(const Layer& layer, SDL_Renderer* renderer);
    bool EnsureTexture(Layer& layer, SDL_Renderer* renderer);

    std::unique_ptr<GlContext> _gl;
    std::unique_ptr<Gpu> _gpu; // used on the GL thread only
    std::vector<Item> _items;  // read by the GL thread while a layer is in flight
    Frame _frame;
    SDL_Renderer* _drawing { nullptr }; // between Begin and Finish
    std::map<const Mesh*, std::pair<std::weak_ptr<Mesh>, std::pair<Vec3, Vec3>>> _bounds; // min, max
    std::vector<uint8_t> _pixels; // Render's read-back
    int _triangles { 0 };
    std::atomic<bool> _failed { false }; // set on the GL thread, read while a layer is in flight
    Layer _layers[2];
    int _inFlight { -1 }; // the layer GL is drawing (its texture locked)
    int _ready { -1 };    // the last one drawn, to lay over the target
};

} // namespace wp
