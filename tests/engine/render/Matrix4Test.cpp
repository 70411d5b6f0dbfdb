// Pins the coordinate conventions the 3D code and the content rely on (left-handed, x right, y up,
// z forward; Euler angles applied Z, X, Y), whatever math library computes them.
#include "engine/render/Matrix4.h"

#include "engine/core/Runtime.h"
#include "engine/render/Camera3D.h"
#include "engine/render/WorldTransform.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace wp;

namespace {

void ExpectNear(Vec3 a, Vec3 b, const std::string& what, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

std::string Describe(Vec3 v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

} // namespace

TEST(Matrix4Conventions, KnownAnglesRotateKnownPoints)
{
    struct Case {
        Vec3 euler;
        Vec3 point;
        Vec3 rotated;
    };
    const Case cases[] = {
        { { 0, 90, 0 }, { 0, 0, 1 }, { 1, 0, 0 } },  // turning right brings forward to +x
        { { 90, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } }, // a positive pitch looks down
        { { 0, 0, 90 }, { 1, 0, 0 }, { 0, 1, 0 } },  // a positive roll turns +x to +y
        // The order: z first, then x, then y. Any other order lands these elsewhere.
        { { 90, 0, 90 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { { 0, 90, 90 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 90, 90, 0 }, { 0, 1, 0 }, { 1, 0, 0 } },
        // A general rotation, as the scenes and models written so far were authored with.
        { { 30, 45, 60 }, { 1, 2, 3 }, { 1.6257f, 0.1160f, 3.3680f } },
    };
    for (const Case& c : cases) {
        const std::string what = "euler " + Describe(c.euler) + " on " + Describe(c.point);
        ExpectNear(Matrix4::Rotation(c.euler).TransformPoint(c.point), c.rotated, what);
        ExpectNear(Matrix4::Rotation(c.euler).TransformVector(c.point), c.rotated, what);
    }
    // Left-handed: x cross y is forward.
    EXPECT_EQ(Vec3::Cross({ 1, 0, 0 }, { 0, 1, 0 }), (Vec3 { 0, 0, 1 }));
}

TEST(Matrix4Conventions, TrsScalesThenRotatesThenMoves)
{
    Matrix4 m = Matrix4::TRS({ 10, 0, 0 }, { 0, 90, 0 }, { 2, 3, 4 });
    ExpectNear(m.TransformPoint({ 0, 0, 1 }), { 14, 0, 0 }, "forward, scaled by 4, turned to +x, moved");
    ExpectNear(m.TransformVector({ 0, 1, 0 }), { 0, 3, 0 }, "vectors ignore the translation");
    EXPECT_LT(Matrix4::Scale({ -1, 1, 1 }).LinearDeterminant(), 0);
    EXPECT_GT(m.LinearDeterminant(), 0);
}

TEST(Matrix4Conventions, LookAtPutsTheTargetStraightAhead)
{
    struct Case {
        Vec3 eye;
        Vec3 target;
        Vec3 rightOfView;  // a world direction that must come out as camera +x
        Vec3 eulerOfEye;   // the rotation an object at the eye gets from WorldTransform::LookAt
    };
    const Case cases[] = {
        { { 0, 0, -10 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 0 } },
        { { 10, 0, 0 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 270, 0 } }, // facing -x, +z is on the right
        { { 0, 5, -5 }, { 0, 0, 0 }, { 1, 0, 0 }, { 45, 0, 0 } },  // looking down at 45 degrees
    };
    Runtime rt;
    for (const Case& c : cases) {
        const std::string what = "eye " + Describe(c.eye);
        Matrix4 view = Matrix4::LookAt(c.eye, c.target);
        float distance = (c.target - c.eye).Length();
        ExpectNear(view.TransformPoint(c.target), { 0, 0, distance }, what + ": target ahead");
        ExpectNear(view.TransformVector(c.rightOfView), { 1, 0, 0 }, what + ": right");
        ExpectNear(view.TransformPoint(c.eye), {}, what + ": eye at the origin");

        Object* o = rt.CreateObject("camera");
        o->GetTransform().localPosition = c.eye;
        WorldTransform::LookAt(*o, c.target);
        ExpectNear(o->GetTransform().localEulerAngles, c.eulerOfEye, what + ": euler angles", 1e-3f);
        ExpectNear(WorldTransform::Forward(*o), (c.target - c.eye).Normalized(), what + ": forward");
        auto* camera = o->AddComponent<Camera3D>();
        ExpectNear(camera->WorldToCamera().TransformPoint({ 1, 2, 3 }), view.TransformPoint({ 1, 2, 3 }), what + ": camera agrees");
    }
}

TEST(Matrix4Conventions, LookAtAlongTheUpAxisAndAtItselfStaysDefined)
{
    Runtime rt;
    Object* o = rt.CreateObject("camera");
    o->GetTransform().localPosition = { 0, 10, 0 };
    WorldTransform::LookAt(*o, { 0, 0, 0 });
    ExpectNear(WorldTransform::Forward(*o), { 0, -1, 0 }, "straight down");

    o->GetTransform().localEulerAngles = { 10, 20, 30 };
    WorldTransform::LookAt(*o, { 0, 10, 0 });
    ExpectNear(o->GetTransform().localEulerAngles, { 10, 20, 30 }, "a target at the eye changes nothing");
}

TEST(Matrix4Conventions, ProjectionMapsTheFieldOfViewToTheViewportEdges)
{
    Runtime rt;
    auto* camera = rt.CreateObject("camera")->AddComponent<Camera3D>();
    camera->fieldOfView = 90;
    camera->nearClip = 1;
    camera->farClip = 11;
    const Rect viewport { 100, 50, 1000, 500 };

    struct Case {
        Vec3 world;
        Vec3 expected; // pixels (y down) and the distance ahead
    };
    const Case cases[] = {
        { { 0, 0, 5 }, { 600, 300, 5 } },
        { { 0, 5, 5 }, { 600, 50, 5 } },    // 45 degrees up: the top edge
        { { 0, -5, 5 }, { 600, 550, 5 } },  // and the bottom edge
        { { 5, 0, 5 }, { 850, 300, 5 } },   // the same angle sideways: half a height from the centre
        { { -20, 0, 10 }, { 100, 300, 10 } }, // the left edge at twice the aspect
    };
    for (const Case& c : cases) {
        auto p = camera->WorldToViewportPoint(c.world, viewport);
        ASSERT_TRUE(p) << Describe(c.world);
        ExpectNear(*p, c.expected, Describe(c.world), 1e-2f);
        // The renderer's shortcut through the focal length lands on the same pixel.
        float f = camera->FocalLength(viewport);
        EXPECT_NEAR(600 + c.world.x / c.world.z * f, p->x, 1e-2f);
    }
    EXPECT_FALSE(camera->WorldToViewportPoint({ 0, 0, 0.5f }, viewport)) << "in front of the near plane";
    EXPECT_FALSE(camera->WorldToViewportPoint({ 0, 0, -5 }, viewport)) << "behind the camera";

    // Depth runs 0 at the near plane to 1 at the far plane.
    glm::mat4 projection = camera->Projection(viewport).ToGlm();
    for (auto [z, depth] : { std::pair { 1.f, 0.f }, std::pair { 11.f, 1.f } }) {
        glm::vec4 clip = projection * glm::vec4(0, 0, z, 1);
        EXPECT_NEAR(clip.z / clip.w, depth, 1e-5f) << z;
    }
}

TEST(Matrix4Conventions, ElementsReadByRowAndColumnMatchGlm)
{
    Matrix4 m = Matrix4::Translation({ 1, 2, 3 });
    EXPECT_EQ(m.m[0][3], 1);
    EXPECT_EQ(m.m[2][3], 3);
    EXPECT_EQ(m.ToGlm()[3][1], 2); // glm indexes by column first
    Matrix4 r = Matrix4::TRS({ 1, -2, 3 }, { 20, 40, 60 }, { 1, 2, 0.5f });
    Matrix4 back = Matrix4::FromGlm(r.ToGlm());
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(back.m[i][j], r.m[i][j]);
}

TEST(Matrix4Conventions, InverseOfASingularMatrixCollapsesToTheOrigin)
{
    Matrix4 flat = Matrix4::TRS({ 1, 2, 3 }, { 0, 0, 0 }, { 0, 1, 1 });
    ExpectNear(flat.InverseAffine().TransformPoint({ 5, 5, 5 }), {}, "singular");
    Matrix4 m = Matrix4::TRS({ 1, -2, 3 }, { 20, 40, 60 }, { 1, 2, 0.5f });
    Matrix4 identity = m * m.InverseAffine();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(identity.m[i][j], i == j ? 1 : 0, 1e-5f);
}

TEST(Matrix4Conventions, StraightUpOrDownKeepsTheTurnInY)
{
    ExpectNear(Matrix4::Rotation({ 90, 30, 0 }).EulerAngles(), { 90, 30, 0 }, "down", 1e-2f);
    ExpectNear(Matrix4::Rotation({ 270, 120, 0 }).EulerAngles(), { 270, 120, 0 }, "up", 1e-2f);
}
