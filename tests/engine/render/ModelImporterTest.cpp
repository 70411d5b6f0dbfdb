/*
 * Writes small glTF models, PNG pictures and motion texts, loads them through ModelImporter and
 * MotionFile, and checks both the results and the messages given on refusal. OneTriangle produces
 * the model text with its geometry embedded, and WritePicture the texture that text can name; a
 * picture has to be on disk beside the model before the model is loaded. Each importer test that
 * writes files works in its own temporary directory, so none sees another's. The last test instead
 * reads the generated characters from the build tree, checks models and motions against each
 * other, and is skipped when they have not been built.
 */
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelImporter.h"
#include "engine/render/MotionFile.h"
#include "tests/support/TempDir.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using wp::test::TempDir;

namespace {

// Binary mode keeps line-end bytes as given, which the broken PNG below needs. An existing file is
// replaced, so one test can write the same model name again and again.
void Write(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// How the triangle is painted: a base colour texture (a file name next to the model) and whether
// the triangle has texture coordinates.
struct Paint {
    std::string texture {};
    bool uvs { false };
};

// The texture coordinates OneTriangle's vertices get (glTF's: origin at the picture's top left).
constexpr float kUvs[6] = { 0.25f, 0.75f, 0.875f, 0.625f, 0.125f, 0.0f };

// A glTF file of one node "Part" at translation t holding one triangle (counter-clockwise seen
// from +Z, glTF's front) in a material of the given linear base colour, under a root "Root".
std::string OneTriangle(const float t[3], const float colour[3], const Paint& paint = {})
{
    // Three corners at (0,0), (1,0) and (0,1), so the edges from the first corner have a cross
    // product along +z, matching the normals below.
    const float positions[9] = { 0, 0, 0, 1, 0, 0, 0, 1, 0 }; // +X: the viewer's right, the asset's left
    const float normals[9] = { 0, 0, 1, 0, 0, 1, 0, 0, 1 };
    const uint32_t indices[3] = { 0, 1, 2 };
    // The layout is 36 bytes of positions, 36 of normals, 12 of indices and 24 of texture
    // coordinates, 108 in all. The offsets 36, 72 and 84 here must stay equal to the byteOffset
    // values in the buffer views.
    std::string blob(sizeof positions + sizeof normals + sizeof indices + sizeof kUvs, '\0');
    std::memcpy(blob.data(), positions, sizeof positions);
    std::memcpy(blob.data() + 36, normals, sizeof normals);
    std::memcpy(blob.data() + 72, indices, sizeof indices);
    std::memcpy(blob.data() + 84, kUvs, sizeof kUvs);
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // Base64: three bytes form a 24-bit number that is cut into four 6-bit digits. The bytes 0, 0,
    // 128 give v = 128 and the digits 0, 0, 2, 0, written "AACA".
    for (size_t i = 0; i < blob.size(); i += 3) {
        // The cast to an unsigned byte comes before the shift; where char is signed, a byte of 128
        // or more would otherwise widen to a negative number and set the higher bits as well.
        uint32_t v = static_cast<uint8_t>(blob[i]) << 16;
        if (i + 1 < blob.size())
            v |= static_cast<uint8_t>(blob[i + 1]) << 8;
        if (i + 2 < blob.size())
            v |= static_cast<uint8_t>(blob[i + 2]);
        b64 += digits[(v >> 18) & 63];
        b64 += digits[(v >> 12) & 63];
        // A last group short of bytes is filled up with '='. The present 108 bytes divide by 3, so
        // this matters only if the blob changes size.
        b64 += i + 1 < blob.size() ? digits[(v >> 6) & 63] : '=';
        b64 += i + 2 < blob.size() ? digits[v & 63] : '=';
    }
    // The braces decide the JSON shape: a list made up only of pairs that start with a string
    // becomes an object, any other list an array. That is why an array holding a single object
    // needs an extra level of braces.
    nlohmann::json doc = {
        { "asset", { { "version", "2.0" } } },
        { "scene", 0 },
        { "scenes", { { { "nodes", { 0 } } } } },
        { "nodes",
            { { { "name", "Root" }, { "children", { 1 } } },
                { { "name", "Part" }, { "mesh", 0 }, { "translation", { t[0], t[1], t[2] } } } } },
        { "meshes",
            { { { "primitives",
                { { { "attributes", { { "POSITION", 0 }, { "NORMAL", 1 } } }, { "indices", 2 }, { "material", 0 } } } } } } },
        { "materials",
            { { { "pbrMetallicRoughness", { { "baseColorFactor", { colour[0], colour[1], colour[2], 1 } } } } } } },
        { "accessors",
            { { { "bufferView", 0 }, { "componentType", 5126 }, { "count", 3 }, { "type", "VEC3" },
                  { "min", { 0, 0, 0 } }, { "max", { 1, 1, 0 } } },
                { { "bufferView", 1 }, { "componentType", 5126 }, { "count", 3 }, { "type", "VEC3" } },
                { { "bufferView", 2 }, { "componentType", 5125 }, { "count", 3 }, { "type", "SCALAR" } } } },
        { "bufferViews",
            { { { "buffer", 0 }, { "byteOffset", 0 }, { "byteLength", 36 } },
                { { "buffer", 0 }, { "byteOffset", 36 }, { "byteLength", 36 } },
                { { "buffer", 0 }, { "byteOffset", 72 }, { "byteLength", 12 } } } },
        { "buffers", { { { "byteLength", blob.size() }, { "uri", "data:application/octet-stream;base64," + b64 } } } },
    };
    // Accessor 3 and its buffer view are always written, whether or not the triangle uses them.
    // Both are appended, so their index 3 depends on exactly three entries standing in each list
    // above.
    doc["accessors"].push_back({ { "bufferView", 3 }, { "componentType", 5126 }, { "count", 3 }, { "type", "VEC2" } });
    doc["bufferViews"].push_back({ { "buffer", 0 }, { "byteOffset", 84 }, { "byteLength", 24 } });
    // Without this attribute the coordinates stay in the buffer but the triangle does not refer to
    // them, which lets a test pair a good texture with a triangle that has no texture coordinates.
    if (paint.uvs)
        doc["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 3;
    if (!paint.texture.empty()) {
        // The material reaches the picture in three steps: its base colour names texture 0, the
        // texture names image 0, and the image holds the file name exactly as the test gave it.
        doc["images"] = { { { "uri", paint.texture } } };
        doc["textures"] = { { { "source", 0 } } };
        doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = { { "index", 0 } };
    }
    return doc.dump();
}

fs::path BuiltModels() { return fs::path(WP_BINARY_DIR) / "content" / "models"; }

// A 32×16 picture: the top half in columns of red, green, blue and white, 8 texels each; the
// bottom half black.
void WritePicture(const fs::path& file)
{
    // All bytes start at zero and only the top rows get a colour. Alpha is set for each texel,
    // which leaves the bottom half opaque black and not transparent.
    std::vector<uint8_t> rgba(32 * 16 * 4, 0);
    const uint8_t top[4][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>(y * 32 + x) * 4];
            if (y < 8)
                std::memcpy(p, top[x / 8], 3);
            p[3] = 255;
        }
    // The surface borrows the pixels and does not copy them, so rgba must live until the surface
    // is freed. The pitch is one row in bytes, 32 * 4 = 128, and RGBA32 means the byte order R, G,
    // B, A on any machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), 32, 16, 32, 32 * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

} // namespace

TEST(ModelImporter, MirrorsIntoTheAppFrameKeepingFrontFacesAndColours)
{
    TempDir dir("wp-model");
    const float t[3] = { 0.5f, 1, 2 };
    const float linear[3] = { 0.214041f, 0.5f, 1 }; // display 0.5, 0.735, 1
    Write(dir.path / "one.gltf", OneTriangle(t, linear));
    std::string error;
    auto model = wp::ModelImporter::Load(dir.path / "one.gltf", &error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->root.name, "Root");
    ASSERT_EQ(model->root.children.size(), 1u);
    const wp::ModelNode& part = model->root.children[0];
    EXPECT_EQ(part.name, "Part");
    // x is mirrored: glTF's -X (the asset's right) becomes the app's +x, which a camera behind
    // the model also sees on its right.
    EXPECT_FLOAT_EQ(part.position.x, -0.5f);
    EXPECT_FLOAT_EQ(part.position.y, 1);
    EXPECT_FLOAT_EQ(part.position.z, 2);
    EXPECT_EQ(part.scale, (wp::Vec3 { 1, 1, 1 }));
    ASSERT_TRUE(part.mesh);
    const wp::Mesh& mesh = *part.mesh;
    ASSERT_TRUE(mesh.IsValid());
    ASSERT_EQ(mesh.TriangleCount(), 1);
    // The vertices are mirrored as well as the node's position, and they keep their order: vertex
    // 1 goes from x = 1 to x = -1.
    EXPECT_FLOAT_EQ(mesh.vertices[1].x, -1);
    // Still facing +z: the winding follows the mirror.
    wp::Vec3 a = mesh.vertices[mesh.triangles[0]], b = mesh.vertices[mesh.triangles[1]], c = mesh.vertices[mesh.triangles[2]];
    // The corners are fetched through the indices because the turn shows there. In the file's
    // order the mirrored edges (-1,0,0) and (0,1,0) would give z = -1, so the importer has to
    // reverse the index order to get +1.
    EXPECT_GT(wp::Vec3::Cross(b - a, c - a).z, 0);
    EXPECT_NEAR(mesh.normals[0].z, 1, 1e-5f);
    // glTF gives the base colour in linear light and the mesh holds display values: 1.055 *
    // 0.5^(1/2.4) - 0.055 is about 0.735, while 1 stays 1.
    EXPECT_NEAR(mesh.colors[0].r, 0.5f, 0.01f);
    EXPECT_NEAR(mesh.colors[0].g, 0.735f, 0.01f);
    EXPECT_NEAR(mesh.colors[0].b, 1, 0.01f);
    EXPECT_EQ(model->TriangleCount(), 1);
}

// Texture coordinates keep glTF's top-left origin (the rows of the picture run top first) and the
// picture comes along, read once for every part that names it.
TEST(ModelImporter, ReadsTextureCoordinatesAndTheTexture)
{
    TempDir dir("wp-model");
    WritePicture(dir.path / "paint.png");
    const float t[3] = { 0, 0, 0 };
    const float white[3] = { 1, 1, 1 };
    Write(dir.path / "one.gltf", OneTriangle(t, white, { "paint.png", true }));
    std::string error;
    auto model = wp::ModelImporter::Load(dir.path / "one.gltf", &error);
    ASSERT_TRUE(model) << error;
    const wp::Mesh& mesh = *model->root.children[0].mesh;
    ASSERT_TRUE(mesh.IsValid());
    ASSERT_TRUE(mesh.IsTextured());
    ASSERT_EQ(mesh.uvs.size(), 3u);
    // Both coordinates must arrive unchanged; mirroring the model in x does not touch u, and v is
    // not flipped.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mesh.uvs[static_cast<size_t>(i)].x, kUvs[i * 2], 1e-6f) << i;
        EXPECT_NEAR(mesh.uvs[static_cast<size_t>(i)].y, kUvs[i * 2 + 1], 1e-6f) << i;
    }
    ASSERT_EQ(mesh.texture->Width(), 32);
    ASSERT_EQ(mesh.texture->Height(), 16);
    const auto& px = mesh.texture->Pixels();
    // Row 0, column 9, green channel: 9 / 8 = 1 selects the second colour. The next check reads
    // the same column in row 15, so a picture loaded upside down would fail both.
    EXPECT_EQ(px[9 * 4 + 1], 255) << "the top row's second column is green";
    EXPECT_EQ(px[(15 * 32 + 9) * 4 + 1], 0) << "the bottom row is black";
    // Drawn without textures: each vertex takes the picture's colour around it (vertex 2 sits
    // in the red column, vertex 0 in the black half).
    ASSERT_EQ(mesh.flatColors.size(), 3u);
    // On the 32 by 16 picture vertex 2 samples at (4, 0), in the middle of the red column, and
    // vertex 0 at (8, 12), in the black half. Only the order of the two reds is pinned, not how
    // wide an area is averaged.
    EXPECT_GT(mesh.flatColors[2].r, mesh.flatColors[0].r);
    EXPECT_NEAR(mesh.colors[0].r, 1, 0.01f) << "the vertex colours stay the material's";

    // Files without textures load untextured, as before.
    Write(dir.path / "plain.gltf", OneTriangle(t, white, { "", true }));
    auto plain = wp::ModelImporter::Load(dir.path / "plain.gltf", &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->root.children[0].mesh->IsTextured());
    EXPECT_TRUE(plain->root.children[0].mesh->flatColors.empty());
}

// A model whose painting is damaged is refused whole, naming the model and what is wrong.
TEST(ModelImporter, DamagedTexturesAreRefusedWithTheReason)
{
    TempDir dir("wp-model");
    WritePicture(dir.path / "paint.png");
    // The PNG signature is intact and plain text follows it, so a check of the first bytes alone
    // would let this file through.
    Write(dir.path / "broken.png", "\x89PNG\r\n\x1a\n this is no picture");
    {
        // The inner scope closes and flushes both streams before the loop copies the file. Half
        // the bytes keep the start of a real PNG, which is why a different reason is expected than
        // for broken.png.
        std::ofstream cut(dir.path / "cut.png", std::ios::binary);
        std::ifstream whole(dir.path / "paint.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        cut << bytes.substr(0, bytes.size() / 2);
    }
    // The model goes one level down so that "../paint.png" names a picture that does exist; it
    // must be refused for where it lies, not for being absent.
    fs::create_directories(dir.path / "inner");
    struct Case {
        Paint paint;
        const char* reason;
    };
    // Each case has one thing wrong. The last one names a good picture beside the model and lacks
    // only the texture coordinates.
    const Case cases[] = {
        { { "gone.png", true }, "gone.png: no such file" },
        { { "broken.png", true }, "broken.png: not a readable PNG" },
        { { "cut.png", true }, "cut.png: damaged PNG" },
        { { "../paint.png", true }, "not a picture file next to the model" },
        { { "/etc/passwd", true }, "not a picture file next to the model" },
        { { "paint.png", false }, "no texture coordinates" },
    };
    const float t[3] = { 0, 0, 0 };
    const float white[3] = { 1, 1, 1 };
    for (const Case& c : cases) {
        Write(dir.path / "inner" / "one.gltf", OneTriangle(t, white, c.paint));
        // The pictures are copied again in each round, and without overwrite_existing copy_file
        // would throw from the second round on.
        fs::copy_file(dir.path / "paint.png", dir.path / "inner" / "paint.png", fs::copy_options::overwrite_existing);
        for (const char* f : { "broken.png", "cut.png" })
            fs::copy_file(dir.path / f, dir.path / "inner" / f, fs::copy_options::overwrite_existing);
        // A new string for each case, so a message left from the previous one cannot satisfy the
        // searches below.
        std::string error;
        EXPECT_FALSE(wp::ModelImporter::Load(dir.path / "inner" / "one.gltf", &error)) << c.paint.texture;
        EXPECT_NE(error.find("one.gltf"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.paint.texture << " -> " << error;
    }
}

TEST(ModelImporter, InstantiatesOneObjectPerNodeSharingTheMeshes)
{
    TempDir dir("wp-model");
    const float t[3] = { 0, 0.25f, 0 };
    const float white[3] = { 1, 1, 1 };
    Write(dir.path / "one.gltf", OneTriangle(t, white));
    auto model = wp::ModelImporter::Load(dir.path / "one.gltf");
    ASSERT_TRUE(model);
    wp::Runtime rt;
    // The argument is the parent. What comes back is the object made for the model's root node,
    // not the holder, so Find starts at "Root".
    wp::Object* root = model->Instantiate(rt.CreateObject("Holder"));
    EXPECT_EQ(root->Name(), "Root");
    wp::Object* part = root->Find("Part");
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->GetTransform().localPosition.y, 0.25f);
    auto* renderer = part->GetComponent<wp::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // This compares pointers: the object shows the model's own mesh and not a copy of it.
    EXPECT_EQ(renderer->mesh, model->root.children[0].mesh);
    // A node without a mesh still gets an object, since its children hang from it, but no
    // renderer.
    EXPECT_EQ(root->GetComponent<wp::MeshRenderer>(), nullptr);
}

TEST(ModelImporter, FilesThatAreNoModelsAreRefusedWithTheReason)
{
    TempDir dir("wp-model");
    Write(dir.path / "text.gltf", "this is not glTF");
    // Well-formed glTF whose only node carries no mesh, so parsing succeeds and the model must
    // still be refused.
    Write(dir.path / "empty.gltf", R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"Nothing"}]})");
    for (const char* name : { "missing.gltf", "text.gltf", "empty.gltf" }) {
        std::string error;
        EXPECT_FALSE(wp::ModelImporter::Load(dir.path / name, &error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

TEST(MotionFile, ReadsStatesAndTracksWithTheirDefaults)
{
    // Each state leaves out different fields: Idle has no duration, next or blend time, and the
    // Attack track has no frequency. The checks below read the defaults from those gaps.
    auto states = wp::MotionFile::Parse(R"({"states": [
        {"name": "Idle", "tracks": [{"part": "Body", "property": "Position", "amplitude": [0, 0.01, 0], "frequency": 0.7}]},
        {"name": "Attack", "duration": 0.7, "next": "Idle", "blendSeconds": 0.08,
         "tracks": [{"part": "Body/Head", "property": "Rotation", "offset": [18, 0, 0], "rate": [0, 90, 0], "phase": 0.5}]}]})");
    ASSERT_TRUE(states);
    ASSERT_EQ(states->size(), 2u);
    const wp::AnimationState& idle = (*states)[0];
    EXPECT_EQ(idle.name, "Idle");
    EXPECT_EQ(idle.duration, 0);
    // Compared with a freshly made AnimationState, so the default can be changed in one place
    // without touching this test.
    EXPECT_FLOAT_EQ(idle.blendSeconds, wp::AnimationState {}.blendSeconds);
    ASSERT_EQ(idle.tracks.size(), 1u);
    EXPECT_EQ(idle.tracks[0].property, wp::AnimatedProperty::Position);
    EXPECT_FLOAT_EQ(idle.tracks[0].amplitude.y, 0.01f);
    const wp::AnimationState& attack = (*states)[1];
    EXPECT_FLOAT_EQ(attack.duration, 0.7f);
    EXPECT_EQ(attack.next, "Idle");
    EXPECT_EQ(attack.tracks[0].part, "Body/Head");
    EXPECT_FLOAT_EQ(attack.tracks[0].rate.y, 90);
    EXPECT_FLOAT_EQ(attack.tracks[0].phase, 0.5f);
    EXPECT_FLOAT_EQ(attack.tracks[0].frequency, 1);
}

TEST(MotionFile, BrokenFilesAreRefused)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // The reason is a fragment that must occur in the message: an unknown property is quoted by
    // its value, and a vector with two numbers instead of three by its key.
    const Case cases[] = {
        { "not json", "parse" },
        { R"({"states": []})", "no states" },
        { R"({"states": [{"tracks": []}]})", "name" },
        { R"({"states": [{"name": "Idle", "tracks": [{"part": "Body", "property": "Colour"}]}]})", "Colour" },
        { R"({"states": [{"name": "Idle", "tracks": [{"part": "Body", "property": "Scale", "amplitude": [1, 2]}]}]})", "amplitude" },
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(wp::MotionFile::Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
    std::string error;
    EXPECT_FALSE(wp::MotionFile::Load("/nonexistent/motion.json", &error));
    EXPECT_NE(error.find("no such file"), std::string::npos);
}

// The content pack's three characters, as the AR mode loads them.
TEST(ModelImporter, TheBuiltCharactersHaveEveryPartTheirMotionsSwing)
{
    // One file stands for the whole set: once it exists, a missing model or motion file of any of
    // the three characters is a failure and not a skip.
    if (!fs::exists(BuiltModels() / "woodknocker.gltf"))
        GTEST_SKIP() << "no generated content in " << BuiltModels();
    wp::Runtime rt;
    for (const char* slug : { "woodknocker", "rootstomp", "finstep" }) {
        std::string error;
        auto model = wp::ModelImporter::Load(BuiltModels() / (std::string(slug) + ".gltf"), &error);
        ASSERT_TRUE(model) << error;
        auto states = wp::MotionFile::Load(BuiltModels() / (std::string(slug) + "_motion.json"), &error);
        ASSERT_TRUE(states) << error;
        std::vector<std::string> names;
        for (const auto& s : *states)
            names.push_back(s.name);
        // The order is pinned along with the names, because whole vectors are compared.
        EXPECT_EQ(names, (std::vector<std::string> { "Idle", "Dance", "Run", "Attack" })) << slug;
        EXPECT_GT(model->TriangleCount(), 1500) << slug;
        EXPECT_LT(model->TriangleCount(), 6000) << slug;

        wp::Object* root = model->Instantiate(nullptr);
        // The paths are relative to the root: head and arms are children of Body, while the legs
        // hang directly from the root.
        for (const char* part : { "Body", "Body/Head", "Body/ArmL", "Body/ArmR", "LegL", "LegR" })
            EXPECT_NE(root->Find(part), nullptr) << slug << " " << part;
        // Tracks name their parts by path in a separate file, so a part renamed in the model alone
        // is caught here.
        for (const auto& state : *states)
            for (const auto& track : state.tracks)
                EXPECT_NE(root->Find(track.part), nullptr) << slug << " " << state.name << " " << track.part;
        // Facing the viewer on +z with the left arm on -x, standing on the floor, about 1 m tall.
        EXPECT_LT(root->Find("Body/ArmL")->GetTransform().localPosition.x, 0) << slug;
        std::vector<wp::MeshRenderer*> meshes;
        root->GetComponentsInChildren<wp::MeshRenderer>(meshes);
        EXPECT_GT(meshes.size(), 5u);
        for (auto* m : meshes) {
            EXPECT_TRUE(m->mesh->IsValid()) << slug << " " << m->GetObject()->Name();
            // Painted: every part samples the character's one atlas, within its edges.
            ASSERT_TRUE(m->mesh->IsTextured()) << slug << " " << m->GetObject()->Name();
            // The textures are compared as pointers, so equal pixels in two separately loaded
            // pictures would not pass.
            EXPECT_EQ(m->mesh->texture, meshes[0]->mesh->texture) << slug << " " << m->GetObject()->Name();
            // The bounds are strict: a coordinate of exactly 0 or 1, on the atlas border, fails
            // too.
            for (const wp::Vec2& uv : m->mesh->uvs)
                ASSERT_TRUE(uv.x > 0 && uv.x < 1 && uv.y > 0 && uv.y < 1) << slug << " " << m->GetObject()->Name();
        }
        // Small: 512 across, only as high as its tiles need.
        EXPECT_EQ(meshes[0]->mesh->texture->Width(), 512) << slug;
        EXPECT_LE(meshes[0]->mesh->texture->Height(), 384) << slug;
        root->SetActive(false);
    }
}
