#include "engine/render/GlWorldRenderer.h"

#include "engine/core/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTexture.h"
#include "engine/render/Renderer.h"

#include <SDL_image.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace wp;
namespace fs = std::filesystem;

namespace {

struct Pixel {
    int r, g, b, a;
};

// The 3D layer on its own, as GL draws it (EGL without a display: llvmpipe here).
class GlWorldRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        gl = GlWorldRenderer::Create(error);
        if (!gl)
            GTEST_SKIP() << "no OpenGL ES 3 here: " << error;
        cameraObject = rt.CreateObject("Camera");
        camera = cameraObject->AddComponent<Camera3D>();
    }

    Object* AddMesh(std::shared_ptr<Mesh> mesh, Vec3 position, Vec3 euler, Color color)
    {
        Object* o = rt.CreateObject("Mesh");
        o->GetTransform().localPosition = position;
        o->GetTransform().localEulerAngles = euler;
        meshes.push_back(o->AddComponent<MeshRenderer>(std::move(mesh), color));
        return o;
    }

    // The layer over the whole size x size viewport (transparent where nothing is).
    void Render(int size)
    {
        width = size;
        SDL_Rect area {};
        std::vector<uint8_t> part;
        gl->Render(*camera, meshes, light, { 0, 0, static_cast<float>(size), static_cast<float>(size) }, part, area);
        ASSERT_FALSE(part.empty()) << "nothing drawn";
        pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
        for (int y = 0; y < area.h; ++y)
            std::memcpy(&pixels[(static_cast<size_t>(area.y + y) * static_cast<size_t>(size) + static_cast<size_t>(area.x)) * 4],
                &part[static_cast<size_t>(y) * static_cast<size_t>(area.w) * 4], static_cast<size_t>(area.w) * 4);
    }

    Pixel At(int x, int y) const
    {
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return { pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3] };
    }

    Runtime rt;
    std::unique_ptr<GlWorldRenderer> gl;
    Object* cameraObject {};
    Camera3D* camera {};
    DirectionalLight* light { nullptr };
    std::vector<MeshRenderer*> meshes;
    std::vector<uint8_t> pixels;
    int width { 0 };
};

} // namespace

// Two boxes that pass through each other: with a depth buffer their crossing is one straight
// edge (sorting whole triangles cannot draw it: one box would lie wholly over the other).
TEST_F(GlWorldRendererTest, InterpenetratingBoxesCrossInOneStraightEdge)
{
    constexpr int kSize = 160;
    AddMesh(Mesh::Box({ 2.4f, 0.9f, 0.9f }), { 0, 0, 5 }, { 0, 35, 0 }, { 0.9f, 0.15f, 0.1f, 1 });
    AddMesh(Mesh::Box({ 2.4f, 0.9f, 0.9f }), { 0, 0, 5 }, { 25, -35, 10 }, { 0.1f, 0.8f, 0.2f, 1 });
    Render(kSize);

    // Where a red run meets a green run along a row: one point of the edge per row.
    std::vector<std::pair<float, float>> edge;
    for (int y = 0; y < kSize; ++y) {
        for (int x = kSize / 4; x + 1 < kSize * 3 / 4; ++x) {
            Pixel a = At(x, y), b = At(x + 1, y);
            bool aRed = a.a == 255 && a.r > a.g + 40, aGreen = a.a == 255 && a.g > a.r + 40;
            bool bRed = b.a == 255 && b.r > b.g + 40, bGreen = b.a == 255 && b.g > b.r + 40;
            if ((aRed && bGreen) || (aGreen && bRed)) {
                edge.push_back({ static_cast<float>(y), static_cast<float>(x) + 0.5f });
                break;
            }
        }
    }
    ASSERT_GE(edge.size(), 20u) << "the boxes meet along a long edge";
    // Least squares x = k y + m; every point near the line.
    double sy = 0, sx = 0, syy = 0, sxy = 0;
    for (auto [y, x] : edge) {
        sy += y;
        sx += x;
        syy += y * y;
        sxy += x * y;
    }
    const double n = static_cast<double>(edge.size());
    const double k = (n * sxy - sy * sx) / (n * syy - sy * sy), m = (sx - k * sy) / n;
    for (auto [y, x] : edge)
        EXPECT_LE(std::abs(x - (k * y + m)), 1.6) << "row " << y;

    // The whole picture against the one kept with the test, within a tolerance: llvmpipe and a
    // GPU round and sample edges a little differently.
    const fs::path fixture = fs::path(__FILE__).parent_path() / "fixtures" / "crossing-boxes.png";
    SDL_Surface* drawn = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (std::getenv("WP_UPDATE_FIXTURES"))
        IMG_SavePNG(drawn, fixture.c_str());
    SDL_FreeSurface(drawn);
    SDL_Surface* loaded = IMG_Load(fixture.c_str());
    ASSERT_NE(loaded, nullptr) << fixture;
    SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(expected->w, kSize);
    int far = 0;
    double total = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint8_t* e = static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch + x * 4;
            Pixel p = At(x, y);
            int d = std::max({ std::abs(p.r - e[0]), std::abs(p.g - e[1]), std::abs(p.b - e[2]), std::abs(p.a - e[3]) });
            total += d;
            far += d > 48 ? 1 : 0;
        }
    SDL_FreeSurface(expected);
    EXPECT_LE(total / (kSize * kSize), 2.0) << "mean difference from the fixture";
    EXPECT_LE(far, kSize * kSize / 200) << "pixels far from the fixture";
}

// Per-pixel lighting: across a sphere the shade falls smoothly from the lit side to the dark one.
TEST_F(GlWorldRendererTest, ASphereShadesSmoothlyFromLitToDark)
{
    constexpr int kSize = 200;
    Object* lamp = rt.CreateObject("Light");
    lamp->GetTransform().localEulerAngles = { 0, 80, 0 }; // the light travels towards +x: lit on the left
    light = lamp->AddComponent<DirectionalLight>();
    AddMesh(Mesh::Sphere(1, { 0.8f, 0.8f, 0.8f, 1 }), { 0, 0, 3.2f }, {}, { 1, 1, 1, 1 });
    Render(kSize);

    const int y = kSize / 2;
    int left = -1, right = -1;
    for (int x = 0; x < kSize; ++x)
        if (At(x, y).a == 255) {
            left = left < 0 ? x : left;
            right = x;
        }
    ASSERT_GT(right - left, kSize / 3);
    // Inside the outline (the rim brightens the very edge).
    const int inset = (right - left) / 10;
    std::vector<int> shade;
    for (int x = left + inset; x <= right - inset; ++x)
        shade.push_back(At(x, y).g);
    const size_t peak = static_cast<size_t>(std::max_element(shade.begin(), shade.end()) - shade.begin());
    EXPECT_LT(peak, shade.size() / 2) << "brightest on the lit (left) side";
    EXPECT_GT(shade[peak] - shade.back(), 90) << "lit against dark";
    for (size_t i = 1; i < shade.size(); ++i) {
        EXPECT_LE(std::abs(shade[i] - shade[i - 1]), 8) << "no facets or bands at " << i;
        if (i > peak)
            EXPECT_LE(shade[i], shade[i - 1] + 1) << "darker and darker away from the light at " << i;
    }
}

// The layer as SDL takes it, whether drawn at its size or (on llvmpipe, past its pixel budget)
// reduced and scaled up: the right way up, edges smoothed with straight alpha (an edge pixel is
// the surface's colour, partly transparent, not the colour darkened by its coverage), empty
// where nothing is.
TEST_F(GlWorldRendererTest, TheLayerComesUprightWithStraightAlphaAtEverySize)
{
    AddMesh(Mesh::Sphere(0.5f, { 0.9f, 0.5f, 0.2f, 1 }), { -0.6f, 0.6f, 3 }, {}, { 1, 1, 1, 1 });
    for (int size : { 200, 900 }) {
        SCOPED_TRACE(size);
        Render(size);
        const Rect view { 0, 0, static_cast<float>(size), static_cast<float>(size) };
        auto centre = camera->WorldToViewportPoint({ -0.6f, 0.6f, 3 }, view);
        ASSERT_TRUE(centre);
        ASSERT_LT(centre->x, size / 2.f);
        ASSERT_LT(centre->y, size / 2.f) << "the sphere is up and to the left";
        const Pixel inside = At(static_cast<int>(centre->x), static_cast<int>(centre->y));
        EXPECT_EQ(inside.a, 255);
        EXPECT_GT(inside.r, inside.b + 60) << "its own orange";
        EXPECT_EQ(At(size - 1 - static_cast<int>(centre->x), size - 1 - static_cast<int>(centre->y)).a, 0) << "mirrored: empty";
        EXPECT_EQ(At(static_cast<int>(centre->x), size - 1 - static_cast<int>(centre->y)).a, 0) << "upside down: empty";
        // Along the row through the centre, leftwards out of the sphere: the edge's pixels.
        const int y = static_cast<int>(centre->y);
        int partial = 0;
        for (int x = static_cast<int>(centre->x); x >= 0; --x) {
            const Pixel p = At(x, y);
            if (p.a == 0)
                break;
            if (p.a < 255) {
                ++partial;
                EXPECT_GT(p.r, 90) << "straight, not premultiplied, at x " << x << " alpha " << p.a;
                EXPECT_GT(p.r, p.b) << "the surface's colour at x " << x;
            }
        }
        EXPECT_GE(partial, 1) << "a smoothed edge";
    }
}

namespace {

// An upright square facing the camera (on -z) at `centre`, `half` wide each side, with the
// texture's top-left corner at its top left.
std::shared_ptr<Mesh> TexturedSquare(Vec3 centre, float half, std::shared_ptr<const MeshTexture> texture)
{
    auto mesh = std::make_shared<Mesh>();
    const Vec3 corners[4] = { { -half, half, 0 }, { half, half, 0 }, { half, -half, 0 }, { -half, -half, 0 } };
    const Vec2 uvs[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (int i = 0; i < 4; ++i) {
        mesh->vertices.push_back(centre + corners[i]);
        mesh->normals.push_back({ 0, 0, -1 });
        mesh->colors.push_back({ 1, 1, 1, 1 });
        mesh->uvs.push_back(uvs[i]);
    }
    mesh->triangles = { 0, 1, 2, 0, 2, 3 };
    mesh->texture = std::move(texture);
    return mesh;
}

std::shared_ptr<const MeshTexture> Picture(int width, int height, uint32_t (*texel)(int x, int y))
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = texel(x, y);
            rgba.insert(rgba.end(), { static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255 });
        }
    return std::make_shared<MeshTexture>(width, height, std::move(rgba));
}

} // namespace

// The texture lands the right way round: each quarter of the square shows its quarter of the
// picture, lit like a plain colour would be.
TEST_F(GlWorldRendererTest, ATexturedSquareShowsItsPictureTheRightWayRound)
{
    constexpr int kSize = 160;
    // Quarters: red top left, green top right, blue bottom left, yellow bottom right.
    auto quarters = Picture(64, 64, [](int x, int y) -> uint32_t {
        return y < 32 ? (x < 32 ? 0xe02020u : 0x20c020u) : (x < 32 ? 0x2040e0u : 0xe0d020u);
    });
    AddMesh(TexturedSquare({ 0, 0, 3 }, 1.2f, quarters), {}, {}, { 1, 1, 1, 1 });
    Render(kSize);
    const int q = kSize / 4;
    struct Expect {
        int x, y;
        const char* name;
        bool (*is)(Pixel);
    };
    const Expect expected[] = {
        { kSize / 2 - q / 2, kSize / 2 - q / 2, "red", [](Pixel p) { return p.r > 2 * p.g && p.r > 2 * p.b; } },
        { kSize / 2 + q / 2, kSize / 2 - q / 2, "green", [](Pixel p) { return p.g > 2 * p.r && p.g > 2 * p.b; } },
        { kSize / 2 - q / 2, kSize / 2 + q / 2, "blue", [](Pixel p) { return p.b > 2 * p.r && p.b > 2 * p.g; } },
        { kSize / 2 + q / 2, kSize / 2 + q / 2, "yellow", [](Pixel p) { return p.r > 2 * p.b && p.g > 2 * p.b; } },
    };
    for (const Expect& e : expected) {
        Pixel p = At(e.x, e.y);
        EXPECT_EQ(p.a, 255) << e.name;
        EXPECT_TRUE(e.is(p)) << e.name << " at " << e.x << "," << e.y << ": " << p.r << " " << p.g << " " << p.b;
    }
    // A mesh without texture coordinates keeps its plain colour beside it.
    meshes.clear();
    AddMesh(Mesh::Box({ 1, 1, 0.2f }), { 0, 0, 3 }, {}, { 0.9f, 0.15f, 0.1f, 1 });
    Render(kSize);
    Pixel p = At(kSize / 2, kSize / 2);
    EXPECT_TRUE(p.r > 3 * p.g && p.a == 255) << p.r << " " << p.g << " " << p.b;
}

// Seen from afar a fine pattern turns into its mean brightness, the mean of its light: one-texel
// black and white stripes, shrunk four times, look like the grey of half the light (sRGB 188),
// not the grey halfway between the display values (128), and show no stripes or moiré.
TEST_F(GlWorldRendererTest, AShrunkTextureAveragesItsLightWithoutShimmer)
{
    constexpr int kSize = 160;
    // The squares come out about 64 pixels wide: a 256-texel picture shrunk four times.
    auto stripes = Picture(256, 256, [](int x, int) -> uint32_t { return x % 2 ? 0xffffffu : 0u; });
    auto grey = Picture(4, 4, [](int, int) -> uint32_t { return 0xbcbcbcu; });
    // Lit straight from the camera, softly enough that nothing clips at white.
    light = rt.CreateObject("Light")->AddComponent<DirectionalLight>();
    light->intensity = 0.4f;
    light->ambient = { 0.3f, 0.3f, 0.3f, 1 };
    AddMesh(TexturedSquare({ -0.8f, 0, 3 }, 0.69f, stripes), {}, {}, { 1, 1, 1, 1 });
    AddMesh(TexturedSquare({ 0.8f, 0, 3 }, 0.69f, grey), {}, {}, { 1, 1, 1, 1 });
    Render(kSize);
    // The two squares lie mirrored about the middle: the same light falls on both.
    const int y = kSize / 2;
    int lo = 255, hi = 0, diff = 0;
    for (int dx = 8; dx < 24; ++dx) {
        Pixel striped = At(kSize / 2 - 37 - 8 + dx, y), plain = At(kSize / 2 + 37 + 8 - dx, y);
        ASSERT_EQ(striped.a, 255) << dx;
        ASSERT_EQ(plain.a, 255) << dx;
        lo = std::min(lo, striped.g);
        hi = std::max(hi, striped.g);
        diff = std::max(diff, std::abs(striped.g - plain.g));
    }
    EXPECT_LE(hi - lo, 6) << "no stripes left";
    EXPECT_LE(diff, 12) << "as bright as the grey of half the light";
}

namespace {

// A whole frame: the floor is the camera's picture (here the background colour, as the AR
// camera picture stands behind the 3D layer), a character stands on it.
class GroundShadowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 180, kHeight = 320;

    void SetUp() override
    {
        renderer = Renderer::ForSurface(kWidth, kHeight);
        frames = std::make_unique<FrameRenderer>(*renderer);
        Object* cam = rt.CreateObject("Camera");
        cam->GetTransform().localPosition = { 0, 1.0f, 0 };
        cam->GetTransform().localEulerAngles = { 25, 0, 0 };
        camera = cam->AddComponent<Camera3D>();
        camera->backgroundColor = { 0.6f, 0.6f, 0.6f, 1 };
        Object* lamp = rt.CreateObject("Light");
        lamp->GetTransform().localEulerAngles = { 50, -30, 0 };
        light = lamp->AddComponent<DirectionalLight>();
        light->groundShadow = true;
        character = rt.CreateObject("Character");
        character->AddComponent<MeshRenderer>(Mesh::Box({ 0.25f, 0.5f, 0.25f }), Color { 0.2f, 0.3f, 0.9f, 1 });
    }

    // The darkened floor: how many pixels, and their centre.
    struct Shade {
        int count { 0 };
        float x { 0 }, y { 0 };
        int darkest { 255 };
    };
    Shade Draw(Vec3 feet)
    {
        character->GetTransform().localPosition = { feet.x, feet.y + 0.25f, feet.z };
        frames->Draw(rt);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadPixels(px, w, h));
        Shade s;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
                // Grey and darker than the floor: shadow, not the blue character.
                bool grey = std::abs(p[0] - p[2]) < 6 && std::abs(p[0] - p[1]) < 6;
                if (grey && p[0] < 140) {
                    ++s.count;
                    s.x += static_cast<float>(x);
                    s.y += static_cast<float>(y);
                    s.darkest = std::min<int>(s.darkest, p[0]);
                }
            }
        if (s.count) {
            s.x /= static_cast<float>(s.count);
            s.y /= static_cast<float>(s.count);
        }
        return s;
    }

    Runtime rt;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<FrameRenderer> frames;
    Camera3D* camera {};
    DirectionalLight* light {};
    Object* character {};
};

} // namespace

TEST_F(GroundShadowTest, TheShadowDarkensTheFloorUnderTheFeetAndMovesWithThem)
{
    std::string error;
    if (!GlWorldRenderer::Create(error))
        GTEST_SKIP() << "no OpenGL ES 3 here: " << error;
    const Rect view { 0, 0, kWidth, kHeight };
    const Vec3 feet { -0.2f, 0, 2.0f };
    Shade here = Draw(feet);
    ASSERT_GT(here.count, 20) << "the floor is darkened";
    EXPECT_LT(here.darkest, 110) << "darkest where the feet touch (floor 153)";
    auto footPoint = camera->WorldToViewportPoint(feet, view);
    ASSERT_TRUE(footPoint);
    EXPECT_NEAR(here.x, footPoint->x, 14);
    EXPECT_NEAR(here.y, footPoint->y, 14);

    const Vec3 moved { 0.25f, 0, 2.3f };
    Shade there = Draw(moved);
    auto movedPoint = camera->WorldToViewportPoint(moved, view);
    ASSERT_TRUE(movedPoint);
    ASSERT_GT(there.count, 20);
    // The character hides a little more or less of it from another angle: near, not exact.
    EXPECT_NEAR(there.x - here.x, movedPoint->x - footPoint->x, 8) << "the shadow follows the feet";
    EXPECT_NEAR(there.y - here.y, movedPoint->y - footPoint->y, 8);

    // Without the ground plane asked for, no shadow.
    light->groundShadow = false;
    EXPECT_EQ(Draw(feet).count, 0);
}

// The window's frames: the layer shown is the one GL drew while the main thread went on, so a
// move shows a frame later, the frame after a move is drawn even though nothing else changed
// (to show it), and then quiet frames draw nothing. A screenshot's drawing shows the scene as it
// is at once.
TEST_F(GroundShadowTest, WindowFramesShowTheLayerAFrameBehindAndCatchUpOnce)
{
    std::string error;
    if (!GlWorldRenderer::Create(error))
        GTEST_SKIP() << "no OpenGL ES 3 here: " << error;
    const Rect view { 0, 0, kWidth, kHeight };
    auto shadeNow = [&] {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadPixels(px, w, h));
        int count = 0;
        float sx = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
                if (std::abs(p[0] - p[2]) < 6 && std::abs(p[0] - p[1]) < 6 && p[0] < 140) {
                    ++count;
                    sx += static_cast<float>(x);
                }
            }
        return count ? sx / static_cast<float>(count) : -1.f;
    };
    auto place = [&](Vec3 feet) { character->GetTransform().localPosition = { feet.x, feet.y + 0.25f, feet.z }; };
    const Vec3 left { -0.3f, 0, 2.0f }, right { 0.3f, 0, 2.0f }, middle { 0, 0, 2.0f };
    const float leftX = camera->WorldToViewportPoint(left, view)->x, rightX = camera->WorldToViewportPoint(right, view)->x;
    const float middleX = camera->WorldToViewportPoint(middle, view)->x;

    place(left);
    ASSERT_TRUE(frames->DrawIfChanged(rt));
    EXPECT_NEAR(shadeNow(), leftX, 14) << "the first frame waits for its own layer";
    EXPECT_FALSE(frames->DrawIfChanged(rt)) << "nothing moved, nothing pending";

    place(right);
    ASSERT_TRUE(frames->DrawIfChanged(rt));
    EXPECT_NEAR(shadeNow(), leftX, 14) << "a frame behind: still the last layer";
    ASSERT_TRUE(frames->DrawIfChanged(rt)) << "drawn again to show the new layer";
    EXPECT_NEAR(shadeNow(), rightX, 14);
    EXPECT_FALSE(frames->DrawIfChanged(rt));
    EXPECT_FALSE(frames->DrawIfChanged(rt));

    place(middle);
    frames->Draw(rt);
    EXPECT_NEAR(shadeNow(), middleX, 14) << "a screenshot shows the scene as it is";
    frames->Invalidate();
    ASSERT_TRUE(frames->DrawIfChanged(rt));
    EXPECT_NEAR(shadeNow(), middleX, 14) << "after a screenshot's drawing the window goes on from this scene";
}
