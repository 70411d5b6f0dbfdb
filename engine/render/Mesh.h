#pragma once
#include "engine/core/Math.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MeshTexture.h"

#include <memory>
#include <vector>

namespace wp {

// Triangle mesh in object space: per-vertex position, normal and colour, three vertex indices per
// triangle. Front faces wind clockwise seen from outside (Cross(b - a, c - a) points outwards);
// back faces are not drawn. A textured mesh also has per-vertex texture coordinates into its
// texture, whose texels multiply the vertex colours.
class Mesh {
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<int> triangles;
    // Texture coordinates, (0, 0) at the texture's top left; empty when the mesh has none.
    std::vector<Vec2> uvs;
    std::shared_ptr<const MeshTexture> texture;
    // The vertex colours with the texture's colour around each vertex mixed in, for a renderer
    // that draws without textures; empty when the mesh has no texture.
    std::vector<Color> flatColors;
    // Texels each side of a vertex that its flat colour averages: little enough that a vertex
    // set just inside a painted band keeps that band's colour.
    static constexpr int kFlatColorRadius = 1;

    // Axis-aligned box centred on the origin.
    static std::shared_ptr<Mesh> Box(Vec3 size, Color color = {});
    // UV sphere centred on the origin: `segments` around the vertical axis, `rings` pole to pole.
    static std::shared_ptr<Mesh> Sphere(float radius, Color color = {}, int segments = 24, int rings = 16);
    // Upright cylinder (along y) centred on the origin, with both caps.
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, Color color = {}, int segments = 24);
    // Horizontal rectangle in the xz plane facing up.
    static std::shared_ptr<Mesh> Plane(float width, float depth, Color color = {});

    // Adds another mesh's triangles, placed by `transform` and painted `color` (multiplied with its
    // vertex colours): a character assembled from parts can be one mesh.
    void Append(const Mesh& part, const Matrix4& transform = {}, Color color = {});
    // Paints every vertex.
    void SetColor(Color color);

    int VertexCount() const { return static_cast<int>(vertices.size()); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    bool IsTextured() const { return texture && !uvs.empty(); }
    // The colours to draw with when the texture is not sampled.
    const std::vector<Color>& FlatColors() const { return flatColors.empty() ? colors : flatColors; }
    // Fills flatColors from the texture (the texels within `radius` of each vertex's coordinates).
    void BakeFlatColors(int radius);
    // False when the arrays disagree in length or an index is out of range (texture coordinates
    // and flat colours may be missing altogether).
    bool IsValid() const;

private:
    void AddQuad(Vec3 centre, Vec3 u, Vec3 v, Color color);
};

} // namespace wp
