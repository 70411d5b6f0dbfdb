/*
 * Tests the character controller on its own: how stick readings become a state, a heading and a
 * walk between two markers, and how requests for dance, attack and idle behave. CharacterRig wires
 * one character by hand and calls Init; Stick then sends touches through the input system, and
 * Frames steps the runtime so that the controller reads the joystick and moves. Nothing walks
 * until a step runs, so positions are checked after Frames. Steps have a fixed length, so a
 * distance is steps × step time × speed × stick length. Animator triggers and sound events are
 * counted to show that a repeated request has no second effect.
 */
#include "app/ar/CharacterDance.h"
#include "app/ar/CharacterDanceController.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera3D.h"
#include "engine/render/WorldTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiSystem.h"
#include "framework/AudioManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>

namespace {

// At full stick one step covers 0.8 × 0.02 = 0.016 units, the figure behind the distances in the
// tests below.
constexpr float kSpeed = 0.8f;
constexpr float kStep = 0.02f;

// One character on its own: its controller, an animator with the four triggers, the AR camera,
// two bound markers and the joystick on a canvas (200 × 200 units at the top-left corner, so
// an offset of 10 units from its centre is a reading of length 0.1).
class CharacterRig {
public:
    // The pointers below refer to objects created through this runtime; the rig itself never
    // deletes them.
    wp::Runtime rt;
    wp::Object* character { nullptr };
    wp::Object* eye { nullptr };
    wp::Object* minPos { nullptr };
    wp::Object* maxPos { nullptr };
    wp::Animator* animator { nullptr };
    wp::Joystick* joystick { nullptr };
    CharacterDanceController* controller { nullptr };

    CharacterRig()
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().contentPath = std::filesystem::path(WP_BINARY_DIR) / "content";
        // Installed before the canvas and the joystick are built. Stick and Release reach the same
        // system again through Find.
        wp::UiSystem::Install(rt);
        // Construction stays open until the controller's fields have all been assigned by hand
        // further down.
        rt.BeginConstruction();
        rt.CreateObject("AudioManager")->AddComponent<AudioManager>();
        wp::Object* canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<wp::Canvas>();
        wp::Object* stick = rt.CreateObject("_joyStick", canvas);
        auto& t = stick->GetTransform();
        // Anchors and pivot at (0, 1) pin the square to the top-left corner, which puts its centre
        // at (100, 100) in touch coordinates. Stick and Release depend on that point.
        t.anchorMin = t.anchorMax = { 0, 1 };
        t.pivot = { 0, 1 };
        t.sizeDelta = { 200, 200 };
        stick->AddComponent<wp::Image>(); // what the touch lands on
        joystick = stick->AddComponent<wp::Joystick>();

        eye = rt.CreateObject("ARCamera");
        eye->AddComponent<wp::Camera3D>();
        minPos = rt.CreateObject("_minPos");
        // The two markers allow x from -0.5 to 0.5 and z from 1 to 3. The character starts in the
        // middle, at x 0 and z 2.
        minPos->GetTransform().localPosition = { -0.5f, 0, 1 };
        maxPos = rt.CreateObject("_maxPos");
        maxPos->GetTransform().localPosition = { 0.5f, 0, 3 };
        character = rt.CreateObject("Character");
        character->GetTransform().localPosition = { 0, 0, 2 };
        animator = character->AddComponent<wp::Animator>();
        for (const char* state : { "Idle", "Dance", "Run", "Attack" })
            animator->AddState({ state });
        controller = character->AddComponent<CharacterDanceController>();
        controller->_animator = animator;
        controller->_camera = eye->GetComponent<wp::Camera3D>();
        controller->_minPos = minPos;
        controller->_maxPos = maxPos;
        controller->_speed = kSpeed;
        rt.EndConstruction();
        // Needs the joystick and the animator to exist. It enters Idle with one trigger, so later
        // counts of "Idle" start from 1.
        controller->Init(joystick, CharacterType::Woodknocker);
        Frames(1);
    }

    // Frames of 0.02 s: one fixed step each.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(kStep);
    }
    // Holds the stick at (x, y) (each -1..1, up positive).
    void Stick(float x, float y)
    {
        // Touch y grows downwards and stick y upwards, hence the minus. Stick(0, 0.1) touches
        // (100, 90), 10 units above the centre.
        wp::Vec2 at { 100 + x * 100, 100 - y * 100 };
        auto& input = wp::UiSystem::Find(rt)->Input();
        // The first call puts finger 0 down and later ones move it, so the direction can change
        // without a release in between.
        if (_held)
            input.TouchMove(0, at);
        else
            input.TouchDown(0, at);
        _held = true;
    }
    void Release()
    {
        // Without a finger down nothing is sent, so Release can be called at any time.
        if (_held)
            wp::UiSystem::Find(rt)->Input().TouchUp(0, { 100, 100 });
        _held = false;
    }
    wp::Vec3 Position() const { return wp::WorldTransform::Position(*character); }
    CharacterState State() const { return controller->CurrentMovement()->GetState(); }
    int Songs(const char* action, int64_t since = 0)
    {
        int n = 0;
        // Counts events for Woodknocker's song alone, the type given to Init. Each match adds 1,
        // and a since of 0 counts from the start of the run.
        for (auto& e : rt.Events().OfKind("sound", since))
            n += e["id"] == "BGM_knocker" && e["action"] == action;
        return n;
    }

private:
    bool _held { false };
};

} // namespace

TEST(CharacterDanceController, InitStartsIdleWithOneTrigger)
{
    CharacterRig rig;
    EXPECT_EQ(rig.State(), CharacterState::Idle);
    EXPECT_EQ(rig.animator->TriggerCount("Idle"), 1);
    EXPECT_EQ(rig.animator->TriggerCount("Dance"), 0);
    EXPECT_EQ(rig.Songs("play"), 0);
}

TEST(CharacterDanceController, StickReadingsUpToTheDeadZoneDoNotMove)
{
    struct Case {
        float length;
        bool moves;
    };
    // The dead zone includes its edge: 0.1 still rests, and 0.11, a touch at (100, 89), walks.
    for (Case c : { Case { 0.05f, false }, Case { 0.1f, false }, Case { 0.11f, true }, Case { 1, true } }) {
        CharacterRig rig;
        wp::Vec3 start = rig.Position();
        rig.Stick(0, c.length);
        rig.Frames(10);
        EXPECT_EQ(rig.Position().z > start.z, c.moves) << c.length;
        EXPECT_EQ(rig.State(), c.moves ? CharacterState::Run : CharacterState::Idle) << c.length;
        // Ten steps of walking give one trigger, so Run is entered once and not again in each
        // step.
        EXPECT_EQ(rig.animator->TriggerCount("Run"), c.moves ? 1 : 0) << c.length;
    }
}

TEST(CharacterDanceController, StickDirectionTurnsAndWalksRelativeToTheCamera)
{
    struct Case {
        float cameraYaw;
        float x, y;
        float yaw;          // of the character, degrees
        wp::Vec3 direction; // of its walk in the world
    };
    // The heading is the stick's own angle plus the camera's yaw. With the camera at 90 and the
    // stick to the right (also 90) the character faces 180 and walks towards negative z.
    const Case cases[] = {
        { 0, 0, 1, 0, { 0, 0, 1 } },
        { 0, 1, 0, 90, { 1, 0, 0 } },
        { 0, -1, 0, 270, { -1, 0, 0 } },
        { 0, 0, -1, 180, { 0, 0, -1 } },
        { 90, 0, 1, 90, { 1, 0, 0 } }, // the camera turned right: "up" walks where it looks
        { 90, 1, 0, 180, { 0, 0, -1 } },
    };
    for (const Case& c : cases) {
        CharacterRig rig;
        rig.eye->GetTransform().localEulerAngles = { 0, c.cameraYaw, 0 };
        // Bounds far away, so nothing is clamped.
        rig.minPos->GetTransform().localPosition = { -10, 0, -10 };
        rig.maxPos->GetTransform().localPosition = { 10, 0, 10 };
        wp::Vec3 start = rig.Position();
        rig.Stick(c.x, c.y);
        rig.Frames(25);
        std::string what = fmt::format("camera {} stick ({}, {})", c.cameraYaw, c.x, c.y);
        // The angle kept by the controller and the turn of the object must agree, so both are
        // compared with the expected yaw.
        EXPECT_NEAR(rig.controller->RotationAngle(), c.yaw, 0.01f) << what;
        EXPECT_NEAR(wp::WorldTransform::EulerAngles(*rig.character).y, c.yaw, 0.01f) << what;
        wp::Vec3 walked = rig.Position() - start;
        // 25 × 0.02 × 0.8 = 0.4 units, all of it along the one axis the case names.
        float distance = 25 * kStep * kSpeed;
        EXPECT_NEAR(walked.x, c.direction.x * distance, 1e-3f) << what;
        EXPECT_NEAR(walked.z, c.direction.z * distance, 1e-3f) << what;
    }
}

TEST(CharacterDanceController, SpeedFollowsTheStickLength)
{
    // Half a stick covers 20 × 0.02 × 0.8 × 0.5 = 0.16 units and a full one 0.32, so the reading
    // is not rounded up to full speed.
    for (float length : { 0.5f, 1.f }) {
        CharacterRig rig;
        wp::Vec3 start = rig.Position();
        rig.Stick(0, length);
        rig.Frames(20);
        EXPECT_NEAR(rig.Position().z - start.z, 20 * kStep * kSpeed * length, 1e-4f) << length;
    }
}

TEST(CharacterDanceController, ATiltedCameraStillWalksOnTheFloorAtFullSpeed)
{
    // At 89 degrees the camera looks almost straight down, and the part of its view direction that
    // lies on the floor is only about 0.017 long. It has to be brought back to full length, or the
    // character would hardly move.
    for (float pitch : { 30.f, -25.f, 89.f }) {
        CharacterRig rig;
        rig.eye->GetTransform().localEulerAngles = { pitch, 0, 0 };
        wp::Vec3 start = rig.Position();
        rig.Stick(0, 1);
        rig.Frames(20);
        wp::Vec3 p = rig.Position();
        // The view direction of a tilted camera has a vertical part, which must not lift or sink
        // the character.
        EXPECT_FLOAT_EQ(p.y, start.y) << pitch;
        EXPECT_NEAR(p.z - start.z, 20 * kStep * kSpeed, 1e-4f) << pitch;
        EXPECT_NEAR(rig.controller->Move().Length(), 1, 1e-5f) << pitch;
    }
}

TEST(CharacterDanceController, BoundsHoldOneCoordinateWhileTheOtherMoves)
{
    CharacterRig rig;
    // Starts 0.05 short of the x bound. Each step adds about 0.0113 per axis, so x is held from
    // the fifth step on, while z gains about 0.34 in 30 steps and passes 2.2.
    rig.character->GetTransform().localPosition = { 0.45f, 0, 2 };
    // Up and to the right: x runs into its bound, z goes on.
    rig.Stick(0.7071f, 0.7071f);
    rig.Frames(30);
    wp::Vec3 p = rig.Position();
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_GT(p.z, 2.2f);
    // These steps could cover about 2.26 units, far more than z has left, so z ends exactly on its
    // bound of 3.
    rig.Frames(200);
    EXPECT_FLOAT_EQ(rig.Position().z, 3.f);
    EXPECT_FLOAT_EQ(rig.Position().x, 0.5f);
}

TEST(CharacterDanceController, MarkersInEitherOrderGiveTheSameBounds)
{
    CharacterRig rig;
    // Swapped markers: the clamp takes the smaller and larger value per axis.
    rig.minPos->GetTransform().localPosition = { 0.5f, 0, 3 };
    rig.maxPos->GetTransform().localPosition = { -0.5f, 0, 1 };
    EXPECT_FLOAT_EQ(rig.controller->MinX(), -0.5f);
    EXPECT_FLOAT_EQ(rig.controller->MaxX(), 0.5f);
    EXPECT_FLOAT_EQ(rig.controller->MinZ(), 1.f);
    EXPECT_FLOAT_EQ(rig.controller->MaxZ(), 3.f);
    rig.Stick(-1, 0);
    // Up to 1.6 units of walking against 0.5 of room, so the left bound is certain to be reached
    // while z stays as it was.
    rig.Frames(100);
    EXPECT_FLOAT_EQ(rig.Position().x, -0.5f);
    EXPECT_FLOAT_EQ(rig.Position().z, 2.f);
    // A marker moved later moves the bound with it.
    rig.maxPos->GetTransform().localPosition = { -1.5f, 0, 1 };
    // The stick is still held, and 100 more steps are enough for the extra unit. The bounds
    // therefore have to follow the markers after Init, not be fixed there.
    rig.Frames(100);
    EXPECT_FLOAT_EQ(rig.Position().x, -1.5f);
}

TEST(CharacterDanceController, ReleasingTheStickGoesIdleOnce)
{
    CharacterRig rig;
    rig.Stick(0, 1);
    rig.Frames(5);
    ASSERT_EQ(rig.State(), CharacterState::Run);
    rig.Release();
    // Several steps at rest, so that an Idle triggered in each of them would show in the count.
    rig.Frames(10);
    EXPECT_EQ(rig.State(), CharacterState::Idle);
    EXPECT_EQ(rig.animator->TriggerCount("Idle"), 2); // Init, then the release
    // The movement goes to exactly zero, which is why the position can be compared without a
    // tolerance afterwards.
    EXPECT_EQ(rig.controller->Move(), wp::Vec3 {});
    wp::Vec3 still = rig.Position();
    rig.Frames(10);
    EXPECT_EQ(rig.Position(), still);
}

TEST(CharacterDanceController, DanceAndAttackPlayOnceAndRunReplacesThem)
{
    CharacterRig rig;
    const int64_t since = rig.rt.Events().Next();
    rig.controller->PlayAnimation(CharacterState::Dance);
    rig.controller->PlayAnimation(CharacterState::Dance);
    EXPECT_EQ(rig.animator->TriggerCount("Dance"), 1);
    EXPECT_EQ(rig.Songs("play", since), 1);
    rig.Frames(5);
    // Steps with the stick at rest leave a dance alone; it takes movement or another request to
    // end it.
    EXPECT_EQ(rig.Songs("stop", since), 0);

    // Moving stops the song; releasing the stick gives idle.
    rig.Stick(0, 1);
    rig.Frames(2);
    EXPECT_EQ(rig.State(), CharacterState::Run);
    EXPECT_EQ(rig.Songs("stop", since), 1);
    rig.Release();
    rig.Frames(2);
    EXPECT_EQ(rig.State(), CharacterState::Idle);

    rig.controller->PlayAnimation(CharacterState::Attack);
    rig.controller->PlayAnimation(CharacterState::Attack);
    EXPECT_EQ(rig.animator->TriggerCount("Attack"), 1);
    // A dance asked for while the stick is held lasts until the next step.
    rig.Stick(1, 0);
    rig.Frames(1);
    rig.controller->PlayAnimation(CharacterState::Dance);
    rig.Frames(1);
    EXPECT_EQ(rig.State(), CharacterState::Run);
    // One stop for each of the two dances since the mark, both ended by walking. The attack in
    // between had no song to stop.
    EXPECT_EQ(rig.Songs("stop", since), 2);
}

TEST(CharacterDanceController, AStandingDanceOutlastsTheStickComingToRest)
{
    CharacterRig rig;
    rig.Stick(0, 1);
    rig.Frames(3);
    // The dance replaces Run before the finger is lifted. Coming to rest turns Run into Idle but
    // must leave Dance as it is.
    rig.controller->PlayAnimation(CharacterState::Dance);
    rig.Release();
    rig.Frames(3);
    EXPECT_EQ(rig.State(), CharacterState::Dance);
}

TEST(CharacterDanceController, AClearedStateIsNotEnteredAgainByTheSameRequest)
{
    CharacterRig rig;
    // Clearing does not forget which state was asked for last. Init asked for Idle, so asking for
    // it again counts as a repeat and the trigger stays at 1.
    rig.controller->ClearAnimation();
    rig.controller->PlayAnimation(CharacterState::Idle);
    EXPECT_EQ(rig.animator->TriggerCount("Idle"), 1);
    // A cleared dance stops its song; asking for another state still works.
    rig.controller->PlayAnimation(CharacterState::Dance);
    // Marked after the dance has begun, so that only the stop caused by the clear is counted.
    const int64_t since = rig.rt.Events().Next();
    rig.controller->ClearAnimation();
    EXPECT_EQ(rig.Songs("stop", since), 1);
    rig.controller->PlayAnimation(CharacterState::Attack);
    EXPECT_EQ(rig.State(), CharacterState::Attack);
}

TEST(CharacterDanceController, EachCharacterDancesToItsOwnSong)
{
    // The rig's song counter relies on this pair, since it is set up as Woodknocker and looks for
    // "BGM_knocker".
    EXPECT_EQ(CharacterDance::SongOf(CharacterType::Woodknocker), ESound::BGM_knocker);
    EXPECT_EQ(CharacterDance::SongOf(CharacterType::Rootstomp), ESound::rootstomp_dance);
    EXPECT_EQ(CharacterDance::SongOf(CharacterType::Finstep), ESound::FINSTEP_SONG);
}

TEST(CharacterDanceController, RequestsBeforeInitAreIgnored)
{
    // A bare runtime, because CharacterRig already calls Init in its constructor.
    wp::Runtime rt;
    wp::Object* o = rt.CreateObject("Character");
    auto* controller = o->AddComponent<CharacterDanceController>();
    controller->PlayAnimation(CharacterState::Dance);
    controller->ClearAnimation();
    // There is no movement object until Init, so both calls above must return without using one,
    // and code that reads the state has to wait for Init.
    EXPECT_EQ(controller->CurrentMovement(), nullptr);
    EXPECT_FALSE(controller->IsInitialized());
}
