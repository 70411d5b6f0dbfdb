/*
 * Tests how UIManager registers, creates, shows, hides and releases views. Small view classes
 * count their life-cycle calls, and templates registered under "Prefabs/" plus the view's name
 * stand ready for views that are not in the scene. BuildScene makes a canvas with a chosen number
 * of layer containers and scene-placed views, and the registry is built from those. Later requests
 * either find a view by name or create it from its template. Refusals are checked through the
 * exact text in the log, read from a mark taken when the fixture was made.
 */
#include "app/shell/UIManager.h"
#include "app/shell/ViewCommands.h"
#include "engine/automation/CommandRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ViewTemplates.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

// Views of the test app. The registry names views by their full class name, so they live in the
// global namespace (and one in a namespace of its own).
namespace {
std::vector<std::string>* g_calls = nullptr; // life-cycle calls, in order, of the running test
}

// A second base beside the view class, so tests read the counters straight from the view pointer
// the manager returns.
class CountingView {
public:
    int inits { 0 }, shows { 0 }, hides { 0 }, releases { 0 };
};

// Generates a view that counts each call and then forwards it to its base, which does the real
// showing and hiding. OnHide also records the view's name, before the base runs, so the order
// across views can be compared. OnRelease just counts.
#define WP_TEST_VIEW(Name, Base)                                                 \
    class Name : public Base, public CountingView {                             \
    public:                                                                      \
        void OnInit(UIManager* m) override                                       \
        {                                                                        \
            ++inits;                                                             \
            Base::OnInit(m);                                                     \
        }                                                                        \
        void OnShow() override                                                   \
        {                                                                        \
            ++shows;                                                             \
            Base::OnShow();                                                      \
        }                                                                        \
        void OnHide() override                                                   \
        {                                                                        \
            ++hides;                                                             \
            if (g_calls)                                                         \
                g_calls->push_back(GetName() + " hide");                         \
            Base::OnHide();                                                      \
        }                                                                        \
        void OnRelease() override { ++releases; }                                \
    };

// The two Missing views get no template in SetUp, so asking for them takes the failure path.
// AlphaScreen is meant to be placed in the scene, because its template makes an object without the
// component.
WP_TEST_VIEW(AlphaScreen, ScreenBase)
WP_TEST_VIEW(BetaScreen, ScreenBase)
WP_TEST_VIEW(MissingScreen, ScreenBase)
WP_TEST_VIEW(TestPopup, PopupBase)
WP_TEST_VIEW(OtherPopup, PopupBase)
WP_TEST_VIEW(MissingPopup, PopupBase)

class TopPopup : public PopupBase {
public:
    // The manager picks the container from this value, so the popup lands in the third layer
    // although it is a popup.
    EUILayer GetLayer() const override { return EUILayer::AlwaysOnTop; }
};

// Asks for itself again while it is being set up, so two copies race for one name.
class EagerScreen : public ScreenBase {
public:
    // Set by the template on the first copy alone. If each copy asked again, creation would never
    // end.
    bool askAgain { false };
    void OnInit(UIManager* m) override
    {
        ScreenBase::OnInit(m);
        // Runs while the outer GetScreen is still setting up this copy. The name isn't registered
        // yet, so the call creates a second copy instead of finding this one.
        if (askAgain)
            m->GetScreen<EagerScreen>();
    }
};

namespace MusicTestSpace {
class SpacedScreen : public ScreenBase { };
}

namespace {

using namespace wp;

class UIManagerTest : public ::testing::Test {
protected:
    Runtime rt;
    Object* canvas { nullptr };
    std::vector<Object*> layers;
    UIManager* manager { nullptr };
    std::vector<std::string> calls;
    // Initialised with each new fixture, so log lines from earlier tests are not searched.
    int64_t logStart { Log::Next() };

    void SetUp() override
    {
        Log::SetConsoleEnabled(false);
        g_calls = &calls;
        auto& templates = ViewTemplates::Of(rt);
        // Registers a template that makes an object with one view component. The type comes in
        // through an empty std::type_identity value, since a generic lambda deduces its types from
        // arguments.
        auto simple = [this](const std::string& name, auto tag) {
            using View = typename decltype(tag)::type;
            // The name is captured by value because the template is stored and called long after
            // this lambda has returned.
            ViewTemplates::Of(rt).Register("Prefabs/" + name, [this, name](Object* parent) {
                Object* o = rt.CreateObject(name, parent);
                // Size and position are deliberately not zero, so a test can tell that the manager
                // reset them when it stretched the view.
                o->GetTransform().sizeDelta = { 300, 300 };
                o->GetTransform().localPosition = { 5, 6, 7 };
                o->AddComponent<View>();
                return o;
            });
        };
        simple("BetaScreen", std::type_identity<BetaScreen> {});
        simple("TestPopup", std::type_identity<TestPopup> {});
        simple("OtherPopup", std::type_identity<OtherPopup> {});
        simple("TopPopup", std::type_identity<TopPopup> {});
        simple("MusicTestSpace.SpacedScreen", std::type_identity<MusicTestSpace::SpacedScreen> {});
        // Makes an object with no view component at all, for the case where a template exists but
        // doesn't deliver its view.
        templates.Register("Prefabs/AlphaScreen", [this](Object* parent) { return rt.CreateObject("NoViewHere", parent); });
        // The counter is shared because the stored template outlives this function; a plain local
        // would be gone when it is called.
        auto eagerCopies = std::make_shared<int>(0);
        templates.Register("Prefabs/EagerScreen", [this, eagerCopies](Object* parent) {
            Object* o = rt.CreateObject("EagerCopy" + std::to_string(++*eagerCopies), parent);
            // The first copy gets the number 1 and asks again, the second gets 2 and doesn't, so
            // the nesting stops at two copies.
            o->AddComponent<EagerScreen>()->askAgain = *eagerCopies == 1;
            return o;
        });
    }
    // The list belongs to this fixture, so the global pointer is cleared before the list is
    // destroyed.
    void TearDown() override { g_calls = nullptr; }

    // The home scene: a canvas with its layer containers, the manager and the scene-placed views.
    void BuildScene(int containerCount, std::vector<std::string> screenObjects = { "AlphaScreen" }, std::vector<std::string> popupObjects = {})
    {
        // Containers, views and canvas are all handed to the manager before EndConstruction, since
        // the registry is expected to be complete when this function returns.
        rt.BeginConstruction();
        canvas = rt.CreateObject("Canvas");
        auto* c = canvas->AddComponent<Canvas>();
        for (int i = 0; i < containerCount; ++i) {
            Object* layer = rt.CreateObject("Layer" + std::to_string(i), canvas);
            layer->GetTransform().StretchToParent();
            layers.push_back(layer);
        }
        manager = canvas->AddComponent<UIManager>();
        std::vector<ScreenBase*> screens;
        for (auto& name : screenObjects) {
            Object* o = rt.CreateObject(name, layers.empty() ? canvas : layers[0]);
            // Each object gets an AlphaScreen whatever the object is called, so two names in the
            // list make two views competing for one registry name. The popup list works alike with
            // TestPopup.
            screens.push_back(o->AddComponent<AlphaScreen>());
        }
        std::vector<PopupBase*> popups;
        for (auto& name : popupObjects) {
            // Popups go to the second container if there is one, otherwise straight under the
            // canvas.
            Object* o = rt.CreateObject(name, layers.size() > 1 ? layers[1] : canvas);
            popups.push_back(o->AddComponent<TestPopup>());
        }
        manager->SetScreens(screens);
        manager->SetPopups(popups);
        manager->SetLayerContainers(layers);
        manager->SetCanvas(c);
        rt.EndConstruction();
    }

    std::vector<LogLine> Lines() const { return Log::Since(logStart); }
    // Compares the whole text and the level, so a line that merely contains the text doesn't
    // match.
    bool Logged(LogLevel level, const std::string& text) const
    {
        for (auto& l : Lines())
            if (l.level == level && l.text == text)
                return true;
        return false;
    }
    // Needs all the signs together: the view says it isn't showing, and its canvas group exists,
    // is transparent and lets touches through. A view that never got a group doesn't count as
    // hidden.
    static bool Hidden(UIBase* v)
    {
        auto* g = v->GetCanvasGroup();
        return !v->IsShowing() && g && g->Alpha() == 0 && !g->BlocksRaycasts();
    }
};

} // namespace

TEST_F(UIManagerTest, RegistryBuildHidesSceneViewsAndRefusesADuplicateScreenName)
{
    BuildScene(3, { "AlphaScreen", "SecondAlpha" }, { "PopupA", "PopupB" });
    auto* first = canvas->Find("Layer0/AlphaScreen")->GetComponent<AlphaScreen>();
    auto* second = canvas->Find("Layer0/SecondAlpha")->GetComponent<AlphaScreen>();
    // The message joins the view's name and the object's name with nothing between: "AlphaScreen"
    // and "SecondAlpha".
    EXPECT_TRUE(Logged(LogLevel::Info, "Invalid screen name AlphaScreenSecondAlpha"));
    // Every scene view is initialised (the refused one too) and hidden.
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(second->inits, 1);
    EXPECT_TRUE(Hidden(first));
    EXPECT_TRUE(Hidden(second));
    EXPECT_EQ(first->GetUIManager(), manager);
    // The first of a name wins; a second popup of one name is skipped without a message.
    EXPECT_EQ(manager->GetScreen<AlphaScreen>(), first);
    ASSERT_EQ(manager->Popups().size(), 1u);
    EXPECT_EQ(manager->Popups()[0].second->GetObject()->Name(), "PopupA");
    for (auto& l : Lines())
        EXPECT_EQ(l.text.find("Invalid popup"), std::string::npos) << l.text;
    EXPECT_EQ(manager->LayerContainer(EUILayer::AlwaysOnTop), layers[2]);
}

TEST_F(UIManagerTest, ShowingTwiceShowsTheSameViewTwice)
{
    BuildScene(3);
    auto* a = manager->ShowScreen<AlphaScreen>();
    auto* b = manager->ShowScreen<AlphaScreen>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The second call doesn't build another view, but it runs OnShow again, so show steps have to
    // bear being repeated.
    EXPECT_EQ(a->shows, 2);
    EXPECT_TRUE(a->IsShowing());
    EXPECT_FLOAT_EQ(a->GetCanvasGroup()->Alpha(), 1);
    EXPECT_TRUE(a->GetCanvasGroup()->BlocksRaycasts());
    manager->HideScreen<AlphaScreen>();
    EXPECT_TRUE(Hidden(a));
}

TEST_F(UIManagerTest, HidingAPopupNeverShownCreatesItHiddenUnderItsLayerStretched)
{
    BuildScene(3);
    // Hiding looks the view up like showing does, so a popup not yet known is created, initialised
    // once and hidden once, without being shown.
    auto* popup = manager->HidePopup<TestPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->inits, 1);
    EXPECT_EQ(popup->hides, 1);
    EXPECT_EQ(popup->shows, 0);
    EXPECT_TRUE(Hidden(popup));
    Object* o = popup->GetObject();
    EXPECT_EQ(o->Parent(), layers[1]);
    EXPECT_EQ(o->Name(), "TestPopup");
    const Transform& t = o->GetTransform();
    // The template made it 300 by 300 at (5, 6, 7). Anchors from corner to corner with zero size
    // and offset make it fill its layer, which is the full 1080 by 1920 canvas.
    EXPECT_EQ(t.anchorMin, (Vec2 { 0, 0 }));
    EXPECT_EQ(t.anchorMax, (Vec2 { 1, 1 }));
    EXPECT_EQ(t.sizeDelta, (Vec2 {}));
    EXPECT_EQ(t.anchoredPosition, (Vec2 {}));
    EXPECT_EQ(t.localPosition, (Vec3 {}));
    EXPECT_EQ(RectTransformUtility::CanvasRect(*o), (Rect { 0, 0, 1080, 1920 }));
    // Registered once: asking again gives the same view without another set-up.
    EXPECT_EQ(manager->ShowPopup<TestPopup>(), popup);
    EXPECT_EQ(popup->inits, 1);
    // Layers: screens under the first container, an always-on-top popup under the third.
    EXPECT_EQ(manager->GetScreen<BetaScreen>()->GetObject()->Parent(), layers[0]);
    EXPECT_EQ(manager->GetPopup<TopPopup>()->GetObject()->Parent(), layers[2]);
}

TEST_F(UIManagerTest, ClosingEverythingHidesEveryRegisteredViewInRegistryOrder)
{
    BuildScene(3);
    manager->ShowScreen<BetaScreen>();
    // Creates and registers the popup without showing it, so the list below contains a view that
    // was hidden all along.
    manager->GetPopup<OtherPopup>();
    manager->ShowPopup<TestPopup>();
    // Forgets the calls recorded during the set-up, leaving just those of the close.
    calls.clear();
    // Despite its name it goes through the whole registry: screens before popups, each group in
    // the order of registration. OtherPopup was requested before TestPopup and therefore comes
    // first.
    manager->CloseCurrentScreen();
    // Hidden ones run their hide step too.
    EXPECT_EQ(calls, (std::vector<std::string> { "AlphaScreen hide", "BetaScreen hide", "OtherPopup hide", "TestPopup hide" }));
    EXPECT_TRUE(Hidden(manager->GetPopup<TestPopup>()));
    manager->OnRelease();
    EXPECT_EQ(manager->GetScreen<AlphaScreen>()->releases, 1); // scene-placed screens only
    EXPECT_EQ(manager->GetScreen<BetaScreen>()->releases, 0);
}

// Adds an int parameter to the fixture, the number of layer containers in the scene.
class UIManagerLayerCountTest : public UIManagerTest, public ::testing::WithParamInterface<int> { };

TEST_P(UIManagerLayerCountTest, WithoutAllThreeContainersCreatedViewsGoUnderTheManager)
{
    // The empty list leaves out scene screens, so BetaScreen and TopPopup are both created from
    // templates.
    BuildScene(GetParam(), {});
    // The containers are accepted as a full set or not at all: with two of them the screen layer
    // would have one, yet the lookup gives null and views go under the manager's own object.
    EXPECT_EQ(manager->LayerContainer(EUILayer::Screen), nullptr);
    EXPECT_EQ(manager->GetScreen<BetaScreen>()->GetObject()->Parent(), canvas);
    EXPECT_EQ(manager->GetPopup<TopPopup>()->GetObject()->Parent(), canvas);
}

INSTANTIATE_TEST_SUITE_P(TooFewOrNone, UIManagerLayerCountTest, ::testing::Values(0, 1, 2),
    [](const auto& info) { return std::to_string(info.param) + "Containers"; });

TEST_F(UIManagerTest, ANamespacedViewUsesItsFullNameForTheTemplateAndTheRegistry)
{
    BuildScene(3);
    auto* view = manager->ShowScreen<MusicTestSpace::SpacedScreen>();
    ASSERT_NE(view, nullptr);
    // The scope separator becomes a dot, and that one string serves as template name, object name
    // and registry key. The template in SetUp is registered under the same spelling.
    EXPECT_EQ(view->GetName(), "MusicTestSpace.SpacedScreen");
    EXPECT_EQ(view->GetObject()->Name(), "MusicTestSpace.SpacedScreen");
    EXPECT_EQ(manager->Screens().back().first, "MusicTestSpace.SpacedScreen");
}

TEST_F(UIManagerTest, FailuresAreLoggedWithTheirMessagesAndGiveNothing)
{
    BuildScene(3, {});
    // Two lines are logged for one failure: an error from the creation, then an info line from the
    // show or hide call that got nothing.
    EXPECT_EQ(manager->ShowScreen<MissingScreen>(), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "Error : No view template at Prefabs/MissingScreen"));
    EXPECT_TRUE(Logged(LogLevel::Info, "Invalid screen MissingScreen"));
    EXPECT_EQ(manager->HidePopup<MissingPopup>(), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "Error get popup : No view template at Prefabs/MissingPopup"));
    EXPECT_TRUE(Logged(LogLevel::Info, "Invalid popup MissingPopup"));

    // A template without the view component: an error, and its copy does not stay.
    EXPECT_EQ(manager->GetScreen<AlphaScreen>(), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "AlphaScreen cannot be found in the templates folder Prefabs/"));
    // The object is looked for after a frame has run, so its removal need not be immediate.
    rt.Step(1.0 / 60);
    EXPECT_EQ(canvas->FindDescendant("NoViewHere"), nullptr);
    EXPECT_TRUE(manager->Screens().empty());
}

TEST_F(UIManagerTest, ADuplicateNameAtCreationIsRefusedAndTheFirstRegisteredViewKept)
{
    BuildScene(3, {});
    // Copy 1 asks again during OnInit, so copy 2 is created and registered inside the outer call.
    // The outer call then finds the name taken, refuses copy 1 and returns the registered copy 2.
    EagerScreen* got = manager->GetScreen<EagerScreen>();
    EXPECT_TRUE(Logged(LogLevel::Info, "Invalid screen name EagerScreenEagerCopy1"));
    ASSERT_NE(got, nullptr);
    // A registered view's object takes the view's name. The refused one kept its own, which is why
    // the message above ends in "EagerCopy1".
    EXPECT_EQ(got->GetObject()->Name(), "EagerScreen"); // the second copy, registered first
    rt.Step(1.0 / 60);
    // One child is left in the layer, so the refused copy was removed and not just left
    // unregistered.
    EXPECT_EQ(layers[0]->Children().size(), 1u);
    EXPECT_EQ(manager->Screens().size(), 1u);
    EXPECT_EQ(manager->GetScreen<EagerScreen>(), got);
}

TEST_F(UIManagerTest, CanvasModeSwitchesBetweenOverlayAndCamera)
{
    BuildScene(3);
    auto* c = canvas->GetComponent<Canvas>();
    // The argument reads the opposite way to the method's name: false selects the camera mode,
    // true the overlay.
    manager->ChangeCanvasCam(false);
    EXPECT_EQ(c->RenderMode(), CanvasRenderMode::Camera);
    manager->ChangeCanvasCam(true);
    EXPECT_EQ(c->RenderMode(), CanvasRenderMode::Overlay);
}

TEST_F(UIManagerTest, TheViewsCommandListsRegisteredViewsAndWhetherTheyShow)
{
    // The rig brings its own runtime, so this test builds its scene there and leaves the fixture's
    // rt without one.
    test::AutomationRig rig;
    RegisterViewCommands(rig.registry);
    // Sent before any UIManager exists: the command still succeeds and answers with an empty list.
    auto empty = rig.Send({ { "cmd", "views" } });
    EXPECT_EQ(empty["ok"], true);
    EXPECT_TRUE(empty["screens"].empty());

    // The rig's runtime is the current one; the scene goes there.
    Object* root = rig.runtime.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    rig.runtime.BeginConstruction();
    auto* m = root->AddComponent<UIManager>();
    Object* a = rig.runtime.CreateObject("AlphaScreen", root);
    m->SetScreens({ a->AddComponent<AlphaScreen>() });
    rig.runtime.EndConstruction();
    // Templates are kept per runtime, so those from SetUp don't apply here and this one is
    // registered again. Capturing the rig by reference is enough, as the template is used within
    // this test.
    ViewTemplates::Of(rig.runtime).Register("Prefabs/TestPopup", [&rig](Object* parent) {
        Object* o = rig.runtime.CreateObject("TestPopup", parent);
        o->AddComponent<TestPopup>();
        return o;
    });
    m->ShowPopup<TestPopup>();
    auto reply = rig.Send({ { "cmd", "views" } });
    // A nested list of name and value pairs becomes a JSON object, so the comparison covers the
    // full set of views. The screen from the scene is listed as not showing, the popup just opened
    // as showing.
    EXPECT_EQ(reply["screens"], (nlohmann::json { { "AlphaScreen", { { "showing", false } } } }));
    EXPECT_EQ(reply["popups"], (nlohmann::json { { "TestPopup", { { "showing", true } } } }));
}
