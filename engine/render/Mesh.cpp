/*
 * Builds meshes as parallel per-vertex arrays (position, normal, colour) with an index list that
 * takes three entries per triangle, for a box, plane, sphere and cylinder centred on the origin.
 * Each shape winds its triangles so that the cross product of the first two edges points outwards,
 * and new indices are offset by the vertex count read before the pushes. Append merges one mesh
 * into another through a matrix. Append and SetColor finish by rebuilding flatColors, which is
 * derived from colors, uvs and texture and does not follow direct edits to them.
 */
#include "engine/render/Mesh.h"

#include <cmath>

namespace wp {

namespace {
    constexpr float kPi = 3.14159265358979f;
}

// u and v are half edges: the corners lie at centre ± u ± v, so the quad is 2|u| by 2|v|. Swapping
// u and v turns the face over.
void Mesh::AddQuad(Vec3 centre, Vec3 u, Vec3 v, Color color)
{
    // Cross(u, v) is the outward normal, so (0, 1, 2) and (0, 2, 3) wind the front way.
    Vec3 n = Vec3::Cross(u, v).Normalized();
    int base = VertexCount();
    Vec3 corners[4] = { centre - u - v, centre + u - v, centre + u + v, centre - u + v };
    for (Vec3 c : corners) {
        vertices.push_back(c);
        normals.push_back(n);
        colors.push_back(color);
    }
    for (int i : { 0, 1, 2, 0, 2, 3 })
        triangles.push_back(base + i);
}

std::shared_ptr<Mesh> Mesh::Box(Vec3 size, Color color)
{
    auto mesh = std::make_shared<Mesh>();
    float hx = size.x / 2, hy = size.y / 2, hz = size.z / 2;
    Vec3 X { hx, 0, 0 }, Y { 0, hy, 0 }, Z { 0, 0, hz };
    // Each face has its own four vertices, 24 in all, because a corner shared by three faces needs
    // three different normals. The order of the two half edges picks the side: X, Y gives +z and
    // Y, X gives -z.
    mesh->AddQuad(Z, X, Y, color);      // +z
    mesh->AddQuad(-Z, Y, X, color);     // -z
    mesh->AddQuad(X, Y, Z, color);      // +x
    mesh->AddQuad(-X, Z, Y, color);     // -x
    mesh->AddQuad(Y, Z, X, color);      // +y
    mesh->AddQuad(-Y, X, Z, color);     // -y
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, Color color)
{
    auto mesh = std::make_shared<Mesh>();
    // Depth comes before width because z cross x is +y, which makes the plane face up.
    mesh->AddQuad({}, { 0, 0, depth / 2 }, { width / 2, 0, 0 }, color);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, Color color, int segments, int rings)
{
    auto mesh = std::make_shared<Mesh>();
    // Fewer than 3 segments or 2 rings would enclose no volume, so smaller requests are raised.
    segments = segments < 3 ? 3 : segments;
    rings = rings < 2 ? 2 : rings;
    for (int i = 0; i <= rings; ++i) {
        float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
        // The last column repeats the first position at a full turn, so j + 1 never has to wrap.
        for (int j = 0; j <= segments; ++j) {
            float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
            Vec3 n { std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi) };
            mesh->vertices.push_back(n * radius);
            mesh->normals.push_back(n);
            mesh->colors.push_back(color);
        }
    }
    int row = segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // a and b lie on the upper ring, d and c below them. With 4 segments a row is 5 long,
            // so i = 1, j = 2 gives a = 7, b = 8, d = 12, c = 13.
            int a = i * row + j, b = a + 1, d = a + row, c = d + 1;
            // On the first ring a and b both sit on the pole, so this triangle would have no area;
            // on the last ring the same holds for c and d.
            if (i != 0)
                mesh->triangles.insert(mesh->triangles.end(), { a, b, c });
            if (i != rings - 1)
                mesh->triangles.insert(mesh->triangles.end(), { a, c, d });
        }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, Color color, int segments)
{
    auto mesh = std::make_shared<Mesh>();
    segments = segments < 3 ? 3 : segments;
    float h = height / 2;
    // Returns the index of the ring's first vertex. Sides and caps use separate rings since their
    // normals differ at the rim: outwards for the side, straight up or down for a cap.
    auto ring = [&](float y, bool radial, Vec3 capNormal) {
        int start = mesh->VertexCount();
        for (int j = 0; j <= segments; ++j) {
            float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
            Vec3 dir { std::cos(phi), 0, std::sin(phi) };
            mesh->vertices.push_back({ dir.x * radius, y, dir.z * radius });
            mesh->normals.push_back(radial ? dir : capNormal);
            mesh->colors.push_back(color);
        }
        return start;
    };
    int top = ring(h, true, {});
    int bottom = ring(-h, true, {});
    for (int j = 0; j < segments; ++j) {
        int a = top + j, b = top + j + 1, c = bottom + j + 1, d = bottom + j;
        mesh->triangles.insert(mesh->triangles.end(), { a, b, c, a, c, d });
    }
    for (bool isTop : { true, false }) {
        Vec3 n { 0, isTop ? 1.f : -1.f, 0 };
        int centre = mesh->VertexCount();
        mesh->vertices.push_back({ 0, isTop ? h : -h, 0 });
        mesh->normals.push_back(n);
        mesh->colors.push_back(color);
        int edge = ring(isTop ? h : -h, false, n);
        for (int j = 0; j < segments; ++j) {
            // Seen from outside, the two caps run round in opposite directions, hence the swapped
            // rim indices.
            if (isTop)
                mesh->triangles.insert(mesh->triangles.end(), { centre, edge + j + 1, edge + j });
            else
                mesh->triangles.insert(mesh->triangles.end(), { centre, edge + j, edge + j + 1 });
        }
    }
    return mesh;
}

void Mesh::Append(const Mesh& part, const Matrix4& transform, Color color)
{
    Matrix4 normalMatrix = transform.NormalMatrix();
    int base = VertexCount();
    for (size_t i = 0; i < part.vertices.size(); ++i) {
        vertices.push_back(transform.TransformPoint(part.vertices[i]));
        // The normal matrix changes lengths (a uniform scale of 2 halves a normal), so the result
        // is normalized again. A part short of normals or colours gets default values, which keeps
        // the arrays equally long.
        normals.push_back(i < part.normals.size() ? normalMatrix.TransformVector(part.normals[i]).Normalized() : Vec3 {});
        Color c = i < part.colors.size() ? part.colors[i] : Color {};
        colors.push_back({ c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a });
    }
    for (int index : part.triangles)
        triangles.push_back(base + index);
    // Texture coordinates stay one per vertex once either mesh has them (a vertex without any
    // samples the texture's top-left corner: an atlas' white block); the texture is the part's
    // only when this mesh had none.
    if (!part.uvs.empty() || !uvs.empty()) {
        // Pads the vertices that were here before the part, so its coordinates start at index
        // base.
        uvs.resize(static_cast<size_t>(base));
        for (size_t i = 0; i < part.vertices.size(); ++i)
            uvs.push_back(i < part.uvs.size() ? part.uvs[i] : Vec2 {});
        if (!texture)
            texture = part.texture;
    }
    // Bakes the whole mesh again, as the colours have grown and the texture may be newly adopted.
    BakeFlatColors(kFlatColorRadius);
}

void Mesh::BakeFlatColors(int radius)
{
    flatColors.clear();
    if (!IsTextured() || uvs.size() != colors.size())
        return;
    flatColors.reserve(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        Color t = texture->AverageAround(uvs[i], radius);
        const Color& c = colors[i];
        flatColors.push_back({ c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a });
    }
}

void Mesh::SetColor(Color color)
{
    colors.assign(vertices.size(), color);
    BakeFlatColors(kFlatColorRadius);
}

// uvs and flatColors are optional, but must match the vertex count when present. A mesh with
// nothing in it passes.
bool Mesh::IsValid() const
{
    if (normals.size() != vertices.size() || colors.size() != vertices.size() || triangles.size() % 3 != 0)
        return false;
    if ((!uvs.empty() && uvs.size() != vertices.size()) || (!flatColors.empty() && flatColors.size() != vertices.size()))
        return false;
    for (int index : triangles)
        if (index < 0 || index >= VertexCount())
            return false;
    return true;
}

} // namespace wp
