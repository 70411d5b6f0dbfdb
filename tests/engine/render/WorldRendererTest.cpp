#include "engine/render/WorldRenderer.h"

#include "engine/core/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

struct Pixel {
    int r, g, b, a;
};

class WorldRendererTest : public ::testing::Test {
protected:
    static constexpr int kSize = 120;

    void SetUp() override
    {
        renderer = Renderer::ForSurface(kSize, kSize);
        ASSERT_TRUE(renderer);
        cameraObject = rt.CreateObject("Camera");
        camera = cameraObject->AddComponent<Camera3D>();
        camera->backgroundColor = { 0, 0, 0, 1 };
    }

    WorldRenderer::Stats Draw()
    {
        renderer->BeginFrame(camera->backgroundColor);
        auto stats = world.Draw(renderer->Sdl(), rt, { 0, 0, kSize, kSize });
        EXPECT_TRUE(renderer->ReadPixels(pixels, width, height));
        return stats;
    }

    Pixel At(int x, int y) const
    {
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return { pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3] };
    }

    Object* AddBox(Vec3 position, Color color, Vec3 size = { 1, 1, 1 })
    {
        Object* o = rt.CreateObject("Box");
        o->GetTransform().localPosition = position;
        o->AddComponent<MeshRenderer>(Mesh::Box(size), color);
        return o;
    }

    Runtime rt;
    std::unique_ptr<Renderer> renderer;
    WorldRenderer world;
    Object* cameraObject {};
    Camera3D* camera {};
    std::vector<uint8_t> pixels;
    int width {}, height {};
};

} // namespace

TEST_F(WorldRendererTest, BoxInFrontOfTheCameraIsDrawnLitAtTheCentre)
{
    AddBox({ 0, 0, 3 }, { 1, 0, 0, 1 });
    auto stats = Draw();
    EXPECT_EQ(stats.meshes, 1);
    // Only the near face turns towards the camera; the others are culled.
    EXPECT_EQ(stats.triangles, 2);
    // Default light: ambient 0.35 plus the diffuse share of a face looking back at the camera,
    // dot((0, 0, -1), -forward of (50, -30, 0)) = cos 50 * cos 30 = 0.557.
    Pixel p = At(kSize / 2, kSize / 2);
    EXPECT_NEAR(p.r, 231, 3);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    Pixel corner = At(2, 2);
    EXPECT_EQ(corner.r, 0) << "background around the box";
}

TEST_F(WorldRendererTest, LightAndTintChangeTheShade)
{
    Object* lightObject = rt.CreateObject("Light");
    auto* light = lightObject->AddComponent<DirectionalLight>();
    light->ambient = { 0.2f, 0.2f, 0.2f, 1 };
    // Rays along +z, the way the camera looks: the faces it sees get the full light.
    lightObject->GetTransform().localEulerAngles = { 0, 0, 0 };
    Object* box = AddBox({ 0, 0, 3 }, { 1, 1, 1, 1 });
    box->GetComponent<MeshRenderer>()->color = { 1, 0.5f, 1, 1 };
    Draw();
    Pixel lit = At(kSize / 2, kSize / 2);
    EXPECT_EQ(lit.r, 255) << "ambient + full diffuse saturates";
    EXPECT_NEAR(lit.g, 153, 2) << "tint halves green: 0.5 * (0.2 + 1)";

    lightObject->GetTransform().localEulerAngles = { 0, 180, 0 }; // lights only the far side
    Draw();
    EXPECT_NEAR(At(kSize / 2, kSize / 2).r, 51, 2) << "ambient only";
}

TEST_F(WorldRendererTest, NearerBoxCoversFartherOneWhateverTheOrder)
{
    AddBox({ 0, 0, 3 }, { 0, 1, 0, 1 });
    AddBox({ 0, 0, 6 }, { 0, 0, 1, 1 }, { 4, 4, 1 });
    Draw();
    Pixel centre = At(kSize / 2, kSize / 2);
    EXPECT_GT(centre.g, 100);
    EXPECT_EQ(centre.b, 0);
    Pixel edge = At(kSize / 2, 30); // above the small box, inside the big one
    EXPECT_GT(edge.b, 100);
}

TEST_F(WorldRendererTest, WhatIsBehindTheCameraOrInactiveIsNotDrawn)
{
    Object* behind = AddBox({ 0, 0, -3 }, { 1, 1, 1, 1 });
    EXPECT_EQ(Draw().triangles, 0);

    cameraObject->GetTransform().localEulerAngles = { 0, 180, 0 };
    EXPECT_EQ(Draw().triangles, 2);
    EXPECT_NEAR(At(kSize / 2, kSize / 2).r, 89, 2) << "seen from behind the light: ambient only";

    behind->SetActive(false);
    EXPECT_EQ(Draw().meshes, 0);
}

TEST_F(WorldRendererTest, CameraInsideAMeshClipsAtTheNearPlane)
{
    // A floor passing under the camera: its triangles cross the near plane and must be cut, not
    // dropped or projected through the eye.
    Object* floor = rt.CreateObject("Floor");
    floor->GetTransform().localPosition = { 0, -1, 0 };
    floor->AddComponent<MeshRenderer>(Mesh::Plane(20, 20), Color { 1, 1, 0, 1 });
    auto stats = Draw();
    EXPECT_GT(stats.triangles, 0);
    EXPECT_GT(At(kSize / 2, kSize - 2).r, 50) << "floor fills the bottom of the view";
    EXPECT_EQ(At(kSize / 2, 2).r, 0) << "sky above the horizon stays clear";
}

TEST_F(WorldRendererTest, WorldToViewportPointMatchesTheDrawing)
{
    camera->fieldOfView = 90;
    auto centre = camera->WorldToViewportPoint({ 0, 0, 5 }, { 0, 0, kSize, kSize });
    ASSERT_TRUE(centre);
    EXPECT_FLOAT_EQ(centre->x, kSize / 2.f);
    EXPECT_FLOAT_EQ(centre->z, 5);
    auto up = camera->WorldToViewportPoint({ 0, 5, 5 }, { 0, 0, kSize, kSize });
    ASSERT_TRUE(up);
    EXPECT_NEAR(up->y, 0, 1e-3f) << "45 degrees up is the top edge at a 90 degree field of view";
    EXPECT_FALSE(camera->WorldToViewportPoint({ 0, 0, -1 }, { 0, 0, kSize, kSize }));
}

TEST_F(WorldRendererTest, AWideFloorDoesNotCoverWhatStandsOnIt)
{
    // The floor's two triangles reach from behind the camera to far beyond the box: sorted whole
    // by their mean depth, they would be drawn over it.
    cameraObject->GetTransform().localPosition = { 0, 1.2f, -2.2f };
    cameraObject->GetTransform().localEulerAngles = { 12, 0, 0 };
    Object* floor = rt.CreateObject("Floor");
    floor->AddComponent<MeshRenderer>(Mesh::Plane(6, 6), Color { 0, 1, 0, 1 });
    AddBox({ 0, 0.2f, 1.59f }, { 1, 0, 0, 1 }, { 0.4f, 0.4f, 0.4f });
    Draw();
    auto foot = camera->WorldToViewportPoint({ 0, 0.05f, 1.39f }, { 0, 0, kSize, kSize });
    ASSERT_TRUE(foot);
    Pixel p = At(static_cast<int>(foot->x), static_cast<int>(foot->y));
    EXPECT_GT(p.r, 100) << "the box's lower front is in front of the floor";
    EXPECT_EQ(p.g, 0);
    Pixel below = At(kSize / 2, kSize - 3);
    EXPECT_GT(below.g, 100) << "floor in the foreground";
}

TEST_F(WorldRendererTest, APartStickingOutOfAnotherShows)
{
    // A character's beak starts inside its head: the part of it outside must be drawn over the head.
    Object* head = rt.CreateObject("Head");
    head->GetTransform().localPosition = { 0, 0, 3 };
    head->AddComponent<MeshRenderer>(Mesh::Sphere(0.5f), Color { 1, 1, 1, 1 });
    Object* beak = rt.CreateObject("Beak", head);
    beak->GetTransform().localPosition = { 0.05f, 0, -0.4f };
    beak->AddComponent<MeshRenderer>(Mesh::Box({ 0.2f, 0.2f, 0.6f }), Color { 1, 0.5f, 0, 1 });
    Draw();
    Pixel p = At(kSize / 2 + 1, kSize / 2);
    EXPECT_GT(p.r, 100);
    EXPECT_LT(p.b, 20) << "the beak, not the white head";
    Pixel cheek = At(kSize / 2 + 12, kSize / 2 + 8);
    EXPECT_GT(cheek.b, 100) << "the head around it";
}
