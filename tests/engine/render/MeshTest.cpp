/*
 * Builds meshes in memory and checks their winding, size, merging and validity. A shared helper
 * walks the triangles of the box, sphere and cylinder, while the other tests read the vertex,
 * colour and index arrays directly. The merging tests rely on Append placing a part's vertices
 * after those already in the mesh, so index 24 is where the second part starts once a box has gone
 * in first.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

// For a convex solid centred on the origin every front face must point away from the centre.
void ExpectOutwardFaces(const Mesh& mesh, const char* what)
{
    // ASSERT leaves only this helper, so the shapes after a broken one are still checked. Validity
    // comes first because the loop follows the indices unchecked, and an empty mesh would pass the
    // loop untested.
    ASSERT_TRUE(mesh.IsValid()) << what;
    ASSERT_GT(mesh.TriangleCount(), 0) << what;
    for (int t = 0; t < mesh.TriangleCount(); ++t) {
        Vec3 a = mesh.vertices[static_cast<size_t>(mesh.triangles[static_cast<size_t>(t * 3)])];
        Vec3 b = mesh.vertices[static_cast<size_t>(mesh.triangles[static_cast<size_t>(t * 3 + 1)])];
        Vec3 c = mesh.vertices[static_cast<size_t>(mesh.triangles[static_cast<size_t>(t * 3 + 2)])];
        // The length is twice the triangle's area, so it is zero when corners coincide or lie on
        // one line.
        Vec3 n = Vec3::Cross(b - a, c - a);
        ASSERT_GT(n.Length(), 0) << what << " triangle " << t << " is degenerate";
        Vec3 centroid = (a + b + c) * (1.f / 3);
        EXPECT_GT(Vec3::Dot(n, centroid), 0) << what << " triangle " << t << " faces inwards";
        // Stored normals agree with the winding.
        Vec3 na = mesh.normals[static_cast<size_t>(mesh.triangles[static_cast<size_t>(t * 3)])];
        // Only the sign counts, since a corner normal on a rounded surface may lean away from the
        // flat face's normal.
        EXPECT_GT(Vec3::Dot(n, na), 0) << what << " triangle " << t;
    }
}

} // namespace

TEST(Mesh, BuildersWindFrontFacesOutwards)
{
    ExpectOutwardFaces(*Mesh::Box({ 1, 2, 3 }), "box");
    ExpectOutwardFaces(*Mesh::Sphere(0.5f, {}, 12, 8), "sphere");
    ExpectOutwardFaces(*Mesh::Cylinder(0.5f, 2, {}, 10), "cylinder");
}

TEST(Mesh, BuildersSpanTheirSize)
{
    // Box takes full edge lengths, so 1, 2, 3 puts the corners at 0.5, 1 and 1.5; Sphere below
    // takes a radius.
    auto box = Mesh::Box({ 1, 2, 3 });
    float maxX = 0, maxY = 0, maxZ = 0;
    for (Vec3 v : box->vertices) {
        maxX = std::max(maxX, std::abs(v.x));
        maxY = std::max(maxY, std::abs(v.y));
        maxZ = std::max(maxZ, std::abs(v.z));
    }
    EXPECT_FLOAT_EQ(maxX, 0.5f);
    EXPECT_FLOAT_EQ(maxY, 1.f);
    EXPECT_FLOAT_EQ(maxZ, 1.5f);
    auto sphere = Mesh::Sphere(2);
    for (Vec3 v : sphere->vertices)
        EXPECT_NEAR(v.Length(), 2.f, 1e-4f);
    EXPECT_EQ(Mesh::Plane(1, 1)->TriangleCount(), 2);
}

TEST(Mesh, AppendPlacesPartsAndMultipliesColours)
{
    Mesh body;
    // The box's own colour is multiplied by the tint: red 1 * 0.5 and green 0.5 * 1 both end at
    // 0.5.
    body.Append(*Mesh::Box({ 1, 1, 1 }, { 1, 0.5f, 1, 1 }), Matrix4::Translation({ 0, 2, 0 }), { 0.5f, 1, 1, 1 });
    // Scaling by 2 makes the radius of 0.5 a 1 around y = -1, yet the normals must keep length 1.
    body.Append(*Mesh::Sphere(0.5f, {}, 6, 4), Matrix4::TRS({ 0, -1, 0 }, { 0, 0, 90 }, { 2, 2, 2 }));
    ASSERT_TRUE(body.IsValid());
    EXPECT_EQ(body.TriangleCount(), Mesh::Box({ 1, 1, 1 })->TriangleCount() + Mesh::Sphere(0.5f, {}, 6, 4)->TriangleCount());
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(body.vertices[static_cast<size_t>(i)].y, 2.f, 0.5f + 1e-5f);
        EXPECT_FLOAT_EQ(body.colors[static_cast<size_t>(i)].r, 0.5f);
        EXPECT_FLOAT_EQ(body.colors[static_cast<size_t>(i)].g, 0.5f);
    }
    for (size_t i = 24; i < body.vertices.size(); ++i) {
        EXPECT_NEAR((body.vertices[i] - Vec3 { 0, -1, 0 }).Length(), 1.f, 1e-4f);
        EXPECT_NEAR(body.normals[i].Length(), 1.f, 1e-4f);
    }
}

// A painted part merged into a plain mesh: one texture coordinate per vertex, the part's texture,
// and flat colours that follow the texture where there is paint (a 2×1 picture: red, then blue).
TEST(Mesh, AppendCarriesTextureCoordinatesAndFlatColours)
{
    // Eight texels in one row, four red and four blue: u = 0.1 falls in texel 0 and u = 0.9 in
    // texel 7.
    auto paint = std::make_shared<MeshTexture>(8, 1, std::vector<uint8_t> {
        255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255 });
    Mesh part = *Mesh::Box({ 1, 1, 1 });
    part.uvs.assign(part.vertices.size(), { 0.9f, 0.5f });
    part.uvs[0] = { 0.1f, 0.5f };
    part.texture = paint;
    Mesh body = *Mesh::Box({ 1, 1, 1 }, { 0.5f, 0.5f, 0.5f, 1 });
    // The body has no texture coordinates yet, so Append must also fill them in for the 24
    // vertices already there.
    body.Append(part);
    ASSERT_TRUE(body.IsValid());
    ASSERT_TRUE(body.IsTextured());
    EXPECT_EQ(body.texture, paint);
    ASSERT_EQ(body.uvs.size(), body.vertices.size());
    ASSERT_EQ(body.flatColors.size(), body.vertices.size());
    EXPECT_FLOAT_EQ(body.flatColors[24].r, 1) << "the part's first vertex lies in the red half";
    EXPECT_FLOAT_EQ(body.flatColors[24].b, 0);
    EXPECT_FLOAT_EQ(body.flatColors[25].b, 1) << "the others in the blue one";
    EXPECT_FLOAT_EQ(body.flatColors[0].r, 0.5f) << "a plain vertex samples the top-left corner (red) times its colour";
    // Drawn without the texture the mesh keeps its own colours.
    EXPECT_FLOAT_EQ(body.colors[24].r, 1);
    EXPECT_FLOAT_EQ(body.colors[24].b, 1);

    body.uvs.pop_back();
    EXPECT_FALSE(body.IsValid()) << "one texture coordinate short";
}

TEST(Mesh, IsValidCatchesBadIndices)
{
    auto box = Mesh::Box({ 1, 1, 1 });
    box->triangles.push_back(0);
    EXPECT_FALSE(box->IsValid()) << "index count not a multiple of 3";
    // Two more indices bring the count from 37 to 39, a multiple of 3 again, so only the last
    // index, one past the final vertex, can make the mesh invalid.
    box->triangles.push_back(1);
    box->triangles.push_back(box->VertexCount());
    EXPECT_FALSE(box->IsValid()) << "index out of range";
}
