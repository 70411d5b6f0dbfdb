/*
 * Builds small object trees, sets local positions, Euler angles and scales, and compares the world
 * placement that WorldTransform reports with values worked out by hand. Two tests use Matrix4
 * directly, without a Runtime: angles go to a matrix and back, and an inverse is applied after its
 * transform. Comparisons allow a small tolerance, since float trigonometry rarely gives round
 * numbers exactly.
 */
#include "engine/render/WorldTransform.h"

#include "engine/core/Runtime.h"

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

} // namespace

TEST(WorldTransform, EulerAnglesFollowTheEngineConvention)
{
    struct Case {
        Vec3 euler;
        Vec3 forward;
        Vec3 right;
    };
    // The last case shows the order: pitch 30 tilts forward to (0, -0.5, 0.866), then yaw 90
    // carries z over to x.
    const Case cases[] = {
        { { 0, 90, 0 }, { 1, 0, 0 }, { 0, 0, -1 } },     // turning right
        { { 90, 0, 0 }, { 0, -1, 0 }, { 1, 0, 0 } },     // looking down
        { { 0, 0, 90 }, { 0, 0, 1 }, { 0, 1, 0 } },      // rolling: x turns to y
        { { 30, 90, 0 }, { 0.866f, -0.5f, 0 }, { 0, 0, -1 } },
    };
    Runtime rt;
    for (const Case& c : cases) {
        Object* o = rt.CreateObject("o");
        o->GetTransform().localEulerAngles = c.euler;
        std::string what = fmt::format("euler ({}, {}, {})", c.euler.x, c.euler.y, c.euler.z);
        ExpectNear(WorldTransform::Forward(*o), c.forward, what);
        ExpectNear(WorldTransform::Right(*o), c.right, what);
    }
}

TEST(WorldTransform, EulerAnglesRoundTrip)
{
    const Vec3 angles[] = { { 10, 20, 30 }, { 350, 5, 180 }, { 0, 270, 0 }, { 45, 0, 300 }, { 89, 10, 0 } };
    for (Vec3 e : angles) {
        Vec3 back = Matrix4::Rotation(e).EulerAngles();
        // Several angle triples can describe one rotation, so the matrices are compared, not the
        // angles.
        Matrix4 a = Matrix4::Rotation(e), b = Matrix4::Rotation(back);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-4f) << e.x << " " << e.y << " " << e.z;
    }
    Vec3 simple = Matrix4::Rotation({ 10, 20, 30 }).EulerAngles();
    ExpectNear(simple, { 10, 20, 30 }, "angles come back as given", 1e-3f);
}

TEST(WorldTransform, ChildPlacementComposesWithParents)
{
    Runtime rt;
    Object* root = rt.CreateObject("root");
    root->GetTransform().localPosition = { 10, 0, 0 };
    root->GetTransform().localEulerAngles = { 0, 90, 0 };
    root->GetTransform().localScale = { 2, 2, 2 };
    Object* child = rt.CreateObject("child", root);
    child->GetTransform().localPosition = { 0, 0, 1.59f };

    // Forward of the root is +x; the child sits 1.59 local units (3.18 world) along it.
    ExpectNear(WorldTransform::Position(*child), { 13.18f, 0, 0 }, "child position");

    // The offset from the root is (0, 4, 0); the root's turn about y leaves it alone and its scale
    // of 2 halves it to 2.
    WorldTransform::SetPosition(*child, { 10, 4, 0 });
    ExpectNear(child->GetTransform().localPosition, { 0, 2, 0 }, "world position set under a scaled parent");
    ExpectNear(WorldTransform::Position(*child), { 10, 4, 0 }, "and read back");

    WorldTransform::SetEulerAngles(*child, { 0, 45, 0 });
    ExpectNear(WorldTransform::EulerAngles(*child), { 0, 45, 0 }, "world rotation under a rotated parent", 1e-3f);
    // 45 in the world minus the root's 90 is -45, which is stored as 315.
    EXPECT_NEAR(child->GetTransform().localEulerAngles.y, 315.f, 1e-3f);
}

TEST(WorldTransform, InverseUndoesTheTransform)
{
    Matrix4 m = Matrix4::TRS({ 1, -2, 3 }, { 20, 40, 60 }, { 1, 2, 0.5f });
    Vec3 p { 0.3f, -7, 2 };
    // The uneven scale matters here: transposing the rotation part alone would not undo it.
    ExpectNear(m.InverseAffine().TransformPoint(m.TransformPoint(p)), p, "inverse");
}
