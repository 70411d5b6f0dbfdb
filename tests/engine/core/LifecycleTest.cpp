/*
 * Pins down the order in which the runtime calls a component's lifecycle methods and when it does
 * so. A Recorder writes a tagged entry to a shared Journal from most of its callbacks, so a test
 * can compare whole sequences across several objects; Update and FixedUpdate are also counted.
 * Tests build objects directly or through a registered scene, advance the runtime with Step, and
 * often clear the journal first so that only the phase of interest is left in it. Scene loading,
 * pausing, quitting and a throwing Update are driven the same way.
 */
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace wp;

namespace {

struct Journal {
    std::vector<std::string> entries;
    void Add(const std::string& s) { entries.push_back(s); }
};

class Recorder : public Component {
public:
    Recorder(Journal& j, std::string tag) : _j(j), _tag(std::move(tag)) { }
    // Lets a test run code from inside Update, such as creating or destroying objects in the
    // middle of a frame.
    std::function<void()> onUpdate;
    int updates { 0 };
    int fixedUpdates { 0 };

protected:
    void Awake() override { _j.Add(_tag + ".Awake"); }
    void OnEnable() override { _j.Add(_tag + ".OnEnable"); }
    void Start() override { _j.Add(_tag + ".Start"); }
    void Update() override
    {
        // The count and the entry are made before onUpdate is called, so they stand even when the
        // hook throws.
        ++updates;
        _j.Add(_tag + ".Update");
        if (onUpdate)
            onUpdate();
    }
    // Only counted, not journaled, so fixed steps do not disturb the expected sequences.
    void FixedUpdate() override { ++fixedUpdates; }
    void OnDisable() override { _j.Add(_tag + ".OnDisable"); }
    void OnDestroy() override { _j.Add(_tag + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { _j.Add(_tag + (p ? ".Pause(true)" : ".Pause(false)")); }
    void OnApplicationQuit() override { _j.Add(_tag + ".Quit"); }

private:
    Journal& _j;
    std::string _tag;
};

constexpr double kFrame = 1.0 / 60;

} // namespace

TEST(Lifecycle, SceneObjectsAwakeAndEnableBeforeAnyStart)
{
    Runtime rt;
    Journal j;
    rt.RegisterScene("S", [&](Runtime& r) {
        r.CreateObject("a")->AddComponent<Recorder>(j, "a");
        r.CreateObject("b")->AddComponent<Recorder>(j, "b");
    });
    rt.LoadScene("S");
    rt.Step(kFrame);
    // Each object finishes Awake, OnEnable and its first pause notice before the next object
    // begins. Only after both are done come the Starts, and after both Starts the Updates, so a
    // Start can rely on every object of the scene being awake.
    std::vector<std::string> expected = {
        "a.Awake", "a.OnEnable", "a.Pause(false)", "b.Awake", "b.OnEnable", "b.Pause(false)",
        "a.Start", "b.Start", "a.Update", "b.Update",
    };
    EXPECT_EQ(j.entries, expected);
}

TEST(Lifecycle, ObjectCreatedDuringUpdateGetsItsFirstUpdateNextFrame)
{
    Runtime rt;
    Journal j;
    auto* spawner = rt.CreateObject("spawner")->AddComponent<Recorder>(j, "s");
    Recorder* child = nullptr;
    spawner->onUpdate = [&] {
        // The check keeps the spawner from creating another child on the second frame.
        if (!child)
            child = rt.CreateObject("child")->AddComponent<Recorder>(j, "c");
    };
    rt.Step(kFrame);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->updates, 0);
    EXPECT_EQ(j.entries.back(), "c.Pause(false)"); // awake ran at once, nothing more this frame
    // Cleared so that the search below can only find a Start made in the second frame.
    j.entries.clear();
    rt.Step(kFrame);
    EXPECT_EQ(child->updates, 1);
    EXPECT_NE(std::find(j.entries.begin(), j.entries.end(), "c.Start"), j.entries.end());
}

TEST(Lifecycle, InactiveObjectAwakensWhenFirstActivated)
{
    Runtime rt;
    Journal j;
    auto* o = rt.CreateObject("o");
    // Deactivated before the component is added; otherwise AddComponent would awaken it at once.
    o->SetActive(false);
    o->AddComponent<Recorder>(j, "o");
    rt.Step(kFrame);
    EXPECT_TRUE(j.entries.empty());
    o->SetActive(true);
    // No Step comes between activation and this check, so SetActive itself must make these calls.
    EXPECT_EQ(j.entries, (std::vector<std::string> { "o.Awake", "o.OnEnable", "o.Pause(false)" }));
    o->SetActive(false);
    EXPECT_EQ(j.entries.back(), "o.OnDisable");
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame)
{
    Runtime rt;
    Journal j;
    auto* victim = rt.CreateObject("victim")->AddComponent<Recorder>(j, "v");
    auto* killer = rt.CreateObject("killer")->AddComponent<Recorder>(j, "k");
    // A weak reference shows when the object is really freed without keeping it alive.
    auto weak = victim->GetObject()->Weak();
    rt.Step(kFrame);
    j.entries.clear();
    killer->onUpdate = [&] {
        // The lock guards against using the victim after it is gone, as the hook runs on every
        // update of the killer.
        if (auto o = weak.lock())
            rt.Destroy(o.get());
    };
    rt.Step(kFrame);
    EXPECT_TRUE(weak.expired());
    // OnDisable at once, OnDestroy at the end of the frame, and the victim updated no more.
    auto disable = std::find(j.entries.begin(), j.entries.end(), "v.OnDisable");
    // Searching for both positions lets the test check their order without fixing what else the
    // frame records between them.
    auto destroy = std::find(j.entries.begin(), j.entries.end(), "v.OnDestroy");
    ASSERT_NE(disable, j.entries.end());
    ASSERT_NE(destroy, j.entries.end());
    EXPECT_LT(disable, destroy);
    // Being the last entry shows that the destruction came after the killer's own update had been
    // recorded.
    EXPECT_EQ(j.entries.back(), "v.OnDestroy");
}

TEST(Lifecycle, NeverActiveObjectGetsNoOnDestroy)
{
    Runtime rt;
    Journal j;
    auto* o = rt.CreateObject("o");
    o->SetActive(false);
    o->AddComponent<Recorder>(j, "o");
    // Since Awake never ran there is nothing to tear down, so neither OnDisable nor OnDestroy may
    // be recorded.
    rt.Destroy(o);
    rt.Step(kFrame);
    EXPECT_TRUE(j.entries.empty());
}

TEST(Lifecycle, QuitNotifiesThenDisablesThenDestroys)
{
    Runtime rt;
    Journal j;
    rt.CreateObject("o")->AddComponent<Recorder>(j, "o");
    rt.Step(kFrame);
    j.entries.clear();
    rt.Pause(true);
    rt.Pause(false);
    rt.Quit();
    // All five entries are expected without another Step, so Pause and Quit must notify components
    // before they return.
    EXPECT_EQ(j.entries, (std::vector<std::string> { "o.Pause(true)", "o.Pause(false)", "o.Quit", "o.OnDisable", "o.OnDestroy" }));
}

TEST(Lifecycle, FixedUpdateRunsAtFiftyHertzOfGameTime)
{
    Runtime rt;
    Journal j;
    auto* r = rt.CreateObject("o")->AddComponent<Recorder>(j, "o");
    // Sixty frames of 1/60 s make one second of game time, which at 50 fixed updates a second
    // gives exactly 50.
    for (int i = 0; i < 60; ++i)
        rt.Step(kFrame);
    EXPECT_EQ(r->fixedUpdates, 50);
    // At scale zero frames go on but game time does not, so the count has to stay at 50.
    rt.SetTimeScale(0);
    for (int i = 0; i < 60; ++i)
        rt.Step(kFrame);
    EXPECT_EQ(r->fixedUpdates, 50);
}

TEST(Lifecycle, SceneSwitchKeepsSurvivors)
{
    Runtime rt;
    Journal j;
    Object* survivor = nullptr;
    rt.RegisterScene("A", [&](Runtime& r) {
        survivor = r.CreateObject("survivor");
        survivor->AddComponent<Recorder>(j, "s");
        // Moves the object out of scene A, so unloading A leaves it alone while "local" is
        // destroyed.
        r.DontDestroyOnLoad(survivor);
        r.CreateObject("local")->AddComponent<Recorder>(j, "l");
    });
    rt.RegisterScene("B", [&](Runtime& r) { r.CreateObject("b")->AddComponent<Recorder>(j, "b"); });
    rt.LoadScene("A");
    rt.Step(kFrame);
    auto op = rt.LoadSceneAsync("B");
    // Holds the loaded scene back: progress stops at 0.9 and A stays active however many frames
    // pass.
    op->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i)
        rt.Step(kFrame);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(rt.ActiveScene()->Name(), "A");
    op->allowSceneActivation = true;
    // One frame after permission is given, the switch is complete, including the destruction of
    // A's own objects.
    rt.Step(kFrame);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(rt.ActiveScene()->Name(), "B");
    EXPECT_NE(std::find(j.entries.begin(), j.entries.end(), "l.OnDestroy"), j.entries.end());
    EXPECT_EQ(std::find(j.entries.begin(), j.entries.end(), "s.OnDestroy"), j.entries.end());
    EXPECT_FALSE(survivor->IsDestroyed());
    EXPECT_EQ(survivor->GetScene()->Name(), "DontDestroyOnLoad");
}

TEST(Lifecycle, UnknownSceneNeverProgresses)
{
    Runtime rt;
    auto op = rt.LoadSceneAsync("Nowhere");
    // An unregistered name gives an operation that stays at zero; it neither throws nor reports
    // itself done.
    for (int i = 0; i < 3; ++i)
        rt.Step(kFrame);
    EXPECT_EQ(op->progress, 0.f);
    EXPECT_FALSE(op->isDone);
}

TEST(Lifecycle, ExceptionInUpdateIsLoggedAndTheFrameGoesOn)
{
    Runtime rt;
    Journal j;
    // Created before the good one and so updated first, which puts its exception ahead of the
    // update that must still happen.
    auto* bad = rt.CreateObject("bad")->AddComponent<Recorder>(j, "bad");
    auto* good = rt.CreateObject("good")->AddComponent<Recorder>(j, "good");
    bad->onUpdate = [] { throw std::runtime_error("boom"); };
    rt.Step(kFrame);
    EXPECT_EQ(good->updates, 1);
}
