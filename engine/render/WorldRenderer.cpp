/*
 * Draws lit, untextured 3D meshes through SDL_Renderer without a depth buffer, so what hides what
 * rests on painting far triangles first. Collect gathers the camera, light and meshes from the
 * loaded scenes, and DrawCollected then draws that list. Drawing lights each vertex, moves it to
 * camera space, drops back faces, cuts up deep triangles, clips them at the near plane, sorts by
 * depth and sends one batch to SDL. The member buffers are scratch space shared by these steps and
 * refilled by each draw, so one renderer cannot run two draws at once.
 */
#include "engine/render/WorldRenderer.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldTransform.h"

#include <algorithm>

namespace wp {

namespace {
    // Clamps first, because casting an out-of-range float to Uint8 is undefined; the added half
    // rounds to nearest, so 0.5 gives 127.5 + 0.5 = 128.
    Uint8 ToByte(float v)
    {
        v = Clamp01(v);
        return static_cast<Uint8>(v * 255.f + 0.5f);
    }
}

WorldRenderer::Stats WorldRenderer::Draw(SDL_Renderer* renderer, Runtime& runtime, const Rect& viewport)
{
    Collect(runtime);
    return DrawCollected(renderer, viewport);
}

// Keeps raw pointers to scene objects, so the objects must outlive the DrawCollected that follows.
// Without a camera the mesh list stays empty and the light null, and the scenes are not walked.
void WorldRenderer::Collect(Runtime& runtime)
{
    _found.clear();
    _camera = runtime.FindObjectOfType<Camera3D>();
    _light = nullptr;
    if (!_camera)
        return;
    for (Scene* scene : runtime.LoadedScenes())
        for (auto& root : scene->Roots())
            root->GetComponentsInChildren<MeshRenderer>(_found);
    _light = runtime.FindObjectOfType<DirectionalLight>();
}

WorldRenderer::Stats WorldRenderer::DrawCollected(SDL_Renderer* renderer, const Rect& viewport)
{
    if (!_camera)
        return {};
    std::vector<MeshRenderer*> meshes;
    // Lends the list to Draw without copying it; the second swap puts it back, so the same
    // collection can be drawn again and its storage is reused.
    meshes.swap(_found);
    Stats stats = Draw(renderer, *_camera, meshes, _light, viewport);
    meshes.swap(_found);
    return stats;
}

WorldRenderer::Stats WorldRenderer::Draw(SDL_Renderer* renderer, const Camera3D& camera,
    const std::vector<MeshRenderer*>& meshes, const DirectionalLight* light, const Rect& viewport)
{
    Stats stats;
    _clipped.clear();
    _triangles.clear();

    Vec3 lightDir;
    Color lightColor { 1, 1, 1, 1 };
    float intensity = 1;
    Color ambient { 0.35f, 0.35f, 0.35f, 1 };
    if (light && light->GetObject()) {
        lightDir = WorldTransform::Forward(*light->GetObject());
        lightColor = light->color;
        intensity = light->intensity;
        ambient = light->ambient;
    } else {
        // Without a light, a fixed slanting direction stands in, together with the white colour,
        // intensity 1 and grey ambient set above.
        lightDir = Matrix4::Rotation({ 50, -30, 0 }).TransformVector({ 0, 0, 1 });
    }
    Vec3 toLight = (-lightDir).Normalized();

    Matrix4 worldToCamera = camera.WorldToCamera();
    for (MeshRenderer* mr : meshes) {
        if (!mr || !mr->IsActiveAndEnabled() || !mr->mesh || !mr->mesh->IsValid())
            continue;
        const Mesh& mesh = *mr->mesh;
        if (mr->color.a <= 0 || mesh.triangles.empty())
            continue;
        // Counted before culling, so a mesh whose triangles all face away still adds one here and
        // nothing to the triangle count.
        ++stats.meshes;
        Matrix4 world = WorldTransform::LocalToWorld(*mr->GetObject());
        // Normals need their own matrix: under an uneven scale the plain world matrix would tilt
        // them off the surface.
        Matrix4 normalMatrix = world.NormalMatrix();
        Matrix4 toCamera = worldToCamera * world;
        // A mirroring scale turns the winding over; the culling test must follow it.
        bool mirrored = world.LinearDeterminant() < 0;

        _vertices.resize(mesh.vertices.size());
        // No textures here: a painted part shows its texture's colour around each vertex.
        const std::vector<Color>& colors = mesh.FlatColors();
        // Normals and colours are read by vertex index, so both lists must be at least as long as
        // the vertices. A vertex turned away from the light has its diffuse part held at 0 and
        // keeps only ambient. Base 0.8, tint 1, ambient 0.35, diffuse 0.5 and light 1 give 0.8 *
        // 0.85 = 0.68, byte 173.
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            Vec3 n = normalMatrix.TransformVector(mesh.normals[i]).Normalized();
            float diffuse = std::max(0.f, Vec3::Dot(n, toLight)) * intensity;
            const Color& vc = colors[i];
            const Color& tint = mr->color;
            auto lit = [&](float base, float t, float amb, float lc) { return base * t * (amb + diffuse * lc); };
            _vertices[i].p = toCamera.TransformPoint(mesh.vertices[i]);
            _vertices[i].c = { ToByte(lit(vc.r, tint.r, ambient.r, lightColor.r)), ToByte(lit(vc.g, tint.g, ambient.g, lightColor.g)),
                ToByte(lit(vc.b, tint.b, ambient.b, lightColor.b)), ToByte(vc.a * tint.a) };
        }
        // Stops at the last complete triple; one or two leftover indices are ignored.
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const CameraVertex& a = _vertices[static_cast<size_t>(mesh.triangles[t])];
            const CameraVertex& b = _vertices[static_cast<size_t>(mesh.triangles[t + 1])];
            const CameraVertex& c = _vertices[static_cast<size_t>(mesh.triangles[t + 2])];
            // Camera space has the eye at the origin: a front face's normal points back at it.
            Vec3 n = Vec3::Cross(b.p - a.p, c.p - a.p);
            float facing = Vec3::Dot(n, a.p);
            // Zero, a triangle seen edge-on or without area, is dropped in both cases.
            if (mirrored ? facing <= 0 : facing >= 0)
                continue;
            AddTriangle(a, b, c, camera.nearClip, camera.farClip);
        }
    }

    // Farthest first, so nearer triangles paint over them. Equal depths fall back to the order of
    // adding, since std::sort is not stable and ties could otherwise swap between frames.
    std::sort(_triangles.begin(), _triangles.end(), [](const Triangle& x, const Triangle& y) {
        return x.depth != y.depth ? x.depth > y.depth : x.first < y.first;
    });

    float f = camera.FocalLength(viewport);
    float cx = viewport.x + viewport.w / 2, cy = viewport.y + viewport.h / 2;
    _out.clear();
    bool opaque = true;
    for (const Triangle& tri : _triangles) {
        auto project = [&](const CameraVertex& v) {
            SDL_Vertex o {};
            // Dividing by z relies on the near clipping done before. Screen y grows downwards,
            // hence the minus: with f 500 and centre (400, 300), the point (1, 2, 10) lands on
            // (450, 200).
            o.position = { cx + v.p.x / v.p.z * f, cy - v.p.y / v.p.z * f };
            o.color = v.c;
            return o;
        };
        const CameraVertex& v0 = _clipped[static_cast<size_t>(tri.first)];
        // A single translucent corner turns blending on for the whole batch, as everything goes
        // out in one call.
        for (int k = 0; k < tri.count; ++k)
            opaque = opaque && _clipped[static_cast<size_t>(tri.first + k)].c.a == 255;
        // Splits the convex polygon into a fan around its first corner: four corners give 0-1-2
        // and 0-2-3, counted as two triangles.
        for (int k = 1; k + 1 < tri.count; ++k) {
            _out.push_back(project(v0));
            _out.push_back(project(_clipped[static_cast<size_t>(tri.first + k)]));
            _out.push_back(project(_clipped[static_cast<size_t>(tri.first + k + 1)]));
            ++stats.triangles;
        }
    }
    if (!_out.empty()) {
        SDL_Rect clip { static_cast<int>(viewport.x), static_cast<int>(viewport.y), static_cast<int>(viewport.w + 0.5f),
            static_cast<int>(viewport.h + 0.5f) };
        SDL_Rect previous;
        // The clip rectangle alone cannot tell "no clip" from an empty one, so the flag is kept
        // too and decides whether the old rectangle or null is set afterwards.
        SDL_bool hadClip = SDL_RenderIsClipEnabled(renderer);
        SDL_RenderGetClipRect(renderer, &previous);
        SDL_RenderSetClipRect(renderer, &clip);
        // Blending costs the software filler half again; opaque models (the usual) do without.
        SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, _out.data(), static_cast<int>(_out.size()), nullptr, 0);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(renderer, hadClip ? &previous : nullptr);
    }
    return stats;
}

// Here depth counts the cuts made so far, not a distance. A triangle is dropped only when all its
// corners lie beyond the far plane or before the near one; one crossing the far plane is not
// clipped there, though its pieces are tested again after each cut.
void WorldRenderer::AddTriangle(const CameraVertex& a, const CameraVertex& b, const CameraVertex& c, float nearClip, float farClip, int depth)
{
    if (a.p.z > farClip && b.p.z > farClip && c.p.z > farClip)
        return;
    if (a.p.z < nearClip && b.p.z < nearClip && c.p.z < nearClip)
        return;
    // Sorting whole triangles by their mean depth goes wrong for a triangle that reaches far
    // towards the camera and away from it (a floor under a character): such triangles are cut
    // into four at their edge midpoints until each spans a modest depth range.
    float zMin = std::min({ a.p.z, b.p.z, c.p.z }), zMax = std::max({ a.p.z, b.p.z, c.p.z });
    // The allowed range is a tenth of the nearest z, but at least 0.2. From z 10 to 11.5 the limit
    // is 1, so the triangle is cut, and each piece spans 0.75 and passes. Every cut halves the
    // range; six levels cap the work at 4096 pieces.
    if (depth < 6 && zMax - zMin > std::max(0.2f, 0.1f * std::max(zMin, nearClip))) {
        auto mid = [](const CameraVertex& p, const CameraVertex& q) {
            CameraVertex m;
            // The result is the same whichever end comes first, so neighbours cutting a shared
            // edge get the same point there.
            m.p = (p.p + q.p) * 0.5f;
            m.c = { static_cast<Uint8>((p.c.r + q.c.r) / 2), static_cast<Uint8>((p.c.g + q.c.g) / 2),
                static_cast<Uint8>((p.c.b + q.c.b) / 2), static_cast<Uint8>((p.c.a + q.c.a) / 2) };
            return m;
        };
        CameraVertex ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        AddTriangle(a, ab, ca, nearClip, farClip, depth + 1);
        AddTriangle(ab, b, bc, nearClip, farClip, depth + 1);
        AddTriangle(ca, bc, c, nearClip, farClip, depth + 1);
        AddTriangle(ab, bc, ca, nearClip, farClip, depth + 1);
        return;
    }
    ClipAndAdd(a, b, c, nearClip);
}

void WorldRenderer::ClipAndAdd(const CameraVertex& a, const CameraVertex& b, const CameraVertex& c, float nearClip)
{
    int first = static_cast<int>(_clipped.size());
    const CameraVertex in[3] = { a, b, c };
    if (a.p.z >= nearClip && b.p.z >= nearClip && c.p.z >= nearClip) {
        _clipped.insert(_clipped.end(), { a, b, c });
    } else {
        // Sutherland-Hodgman against the near plane; the polygon stays convex.
        for (int i = 0; i < 3; ++i) {
            const CameraVertex& p = in[i];
            const CameraVertex& q = in[(i + 1) % 3];
            bool pIn = p.p.z >= nearClip, qIn = q.p.z >= nearClip;
            if (pIn)
                _clipped.push_back(p);
            if (pIn != qIn) {
                // The ends lie on different sides of the plane, so the divisor is never zero. With
                // near 1, p at z 3 and q at z -1, t is -2 / -4 = 0.5.
                float t = (nearClip - p.p.z) / (q.p.z - p.p.z);
                CameraVertex v;
                v.p = p.p + (q.p - p.p) * t;
                // Set exactly, as rounding in the line above could leave z slightly off the plane.
                v.p.z = nearClip;
                auto mix = [t](Uint8 x, Uint8 y) { return static_cast<Uint8>(x + (static_cast<float>(y) - x) * t + 0.5f); };
                v.c = { mix(p.c.r, q.c.r), mix(p.c.g, q.c.g), mix(p.c.b, q.c.b), mix(p.c.a, q.c.a) };
                _clipped.push_back(v);
            }
        }
    }
    // One corner in front leaves a triangle, two leave a quad; with none, nothing was added and no
    // entry is made.
    int count = static_cast<int>(_clipped.size()) - first;
    if (count < 3) {
        _clipped.resize(static_cast<size_t>(first));
        return;
    }
    float depth = 0;
    for (int i = first; i < first + count; ++i)
        depth += _clipped[static_cast<size_t>(i)].p.z;
    // Stores a start index and count, not pointers, because _clipped may move as it grows. Sorting
    // later reorders only these entries, so the ranges stay valid.
    _triangles.push_back({ depth / static_cast<float>(count), first, count });
}

} // namespace wp
