// The hit index answers touches from lists it keeps between touches. These tests hold it to what
// a plain walk of the tree gives, after every kind of change a screen goes through.
#include "engine/core/Runtime.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCast.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/support/UiBuild.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace wp;
using namespace wp::test;

namespace {

// The rules of a touch, walked afresh: later children in front of earlier ones and of their
// parent, a click-through group hides its subtree, a mask cuts its subtree to its bounds, the
// first enabled graphic of an element decides whether it takes touches.
Object* WalkedHit(const Object& o, const UiFrame& f, Vec2 p)
{
    Graphic* graphic = nullptr;
    bool mask = false;
    for (auto& c : o.Components()) {
        // A disabled component has no say here: a group that is off hides nothing, a mask that is
        // off cuts nothing, and a graphic that is off leaves its place to the next enabled one.
        if (!c->Enabled())
            continue;
        // Returning from inside the loop drops the element and its whole subtree, even if a
        // graphic was already found on it, so the order of group and graphic among the components
        // does not matter.
        if (auto* group = UiCast<CanvasGroup>(c.get())) {
            if (!group->BlocksRaycasts())
                return nullptr;
        } else if (!graphic && UiCast<Graphic>(c.get())) {
            graphic = UiCast<Graphic>(c.get());
        } else if (UiCast<RectMask>(c.get())) {
            mask = true;
        }
    }
    // This comes before the children and the element's own graphic because the cut applies to
    // both. Without a mask, children are still tried when the point lies outside this element,
    // since they may stick out of it.
    if (mask && !f.Bounds().Contains(p))
        return nullptr;
    const auto& children = o.Children();
    // ActiveSelf is enough at each level, as the walk reaches a child only through parents that
    // passed the same test. IsDestroyed leaves out children that are still listed after Destroy
    // was called on them.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->ActiveSelf() && !(*it)->IsDestroyed())
            if (Object* hit = WalkedHit(**it, RectTransformUtility::ChildFrame(f, **it), p))
                return hit;
    // The element's own graphic is asked last, because its children lie in front of it. A null
    // result lets the caller go on to the siblings behind. The const_cast only gives the result
    // the type Raycast returns, so that the two pointers can be compared.
    return graphic && graphic->RaycastTarget() && f.Contains(p) ? const_cast<Object*>(&o) : nullptr;
}

// Tries the root canvases from the last to the first, so a later one in RootCanvases() wins over
// an earlier one, and hands each to the walk above with geometry worked out at this call. Nothing
// is kept between calls, which is what makes it a fair reference for the index.
Object* WalkedHit(const UiSystem& ui, Vec2 p)
{
    auto roots = ui.RootCanvases();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        const Object& root = *(*it)->GetObject();
        // The walk starts at the root canvas and never sees the objects above it, so a
        // click-through group up there has to be asked about separately.
        if (root.Parent() && !RectTransformUtility::GroupsBlockRaycasts(*root.Parent()))
            continue;
        UiGeometry g = RectTransformUtility::Geometry(root);
        if (g.onCanvas)
            if (Object* hit = WalkedHit(root, g.Frame(), p))
                return hit;
    }
    return nullptr;
}

// Gives a miss a printable name, so that null results can stand in string comparisons and failure
// messages.
std::string PathOf(const Object* o) { return o ? o->Path() : "<none>"; }

// A random screen of overlapping, nested, turned, scaled, masked and grouped elements on two root
// canvases, one with a canvas nested in it, changed step by step in every way the tree can change.
class RandomScreen {
public:
    // The seed drives every random choice, so with the same standard library a failing seed and
    // step lead to the same screen again.
    explicit RandomScreen(unsigned seed) : _rng(seed)
    {
        _main = MakeCanvas(_rt, "Main");
        _overlay = MakeCanvas(_rt, "Overlay");
        _overlay->GetComponent<Canvas>()->SetSortingOrder(1);
        _nested = MakeStretched(_rt, _main, "Nested");
        _nested->AddComponent<Canvas>();
        // Elements made earlier can be picked as parents, which gives nesting of varying depth.
        // The first call to Parents() finds no live element and adds one itself, so the screen
        // starts with 61 elements, E0 to E60.
        for (int i = 0; i < 60; ++i)
            AddElement(Pick(Parents()));
    }

    UiSystem& Ui() { return _ui; }

    // Points spread over the canvas and beyond it, and the corners of elements, where the edge
    // rules decide.
    std::vector<Vec2> Points()
    {
        std::vector<Vec2> points;
        std::uniform_real_distribution<float> x(-50, 1130), y(-50, 1970);
        for (int i = 0; i < 150; ++i)
            points.push_back({ x(_rng), y(_rng) });
        for (int i = 0; i < 20; ++i) {
            // Parents() adds an element when none is left alive, so collecting points can change
            // the tree. A caller has to finish this before it compares any answers.
            Object* o = Pick(Parents());
            UiGeometry g = RectTransformUtility::Geometry(*o);
            if (g.onCanvas)
                for (Vec2 corner : g.corners)
                    points.push_back(corner);
        }
        return points;
    }

    // One change of a random kind; returns its name.
    std::string Change()
    {
        Object* e = Pick(LiveElements());
        std::uniform_real_distribution<float> offset(-200, 200);
        // The table is rebuilt on each call because its functions refer to the local e and offset;
        // they must not be kept beyond it.
        const std::vector<std::pair<std::string, std::function<void()>>> changes = {
            { "move", [&] { e->GetTransform().anchoredPosition.x += offset(_rng); } },
            { "resize", [&] { e->GetTransform().sizeDelta.y += offset(_rng); } },
            { "turn", [&] { e->GetTransform().localEulerAngles.z += 30; } },
            { "scale to nothing or back", [&] { e->GetTransform().localScale.x = e->GetTransform().localScale.x == 0 ? 1.f : 0.f; } },
            { "hide or show", [&] { e->SetActive(!e->ActiveSelf()); } },
            { "switch a component", [&] {
                 // Index(0) would wrap n - 1 round to the largest size_t, so an element without
                 // components is left as it is.
                 if (!e->Components().empty())
                     Switch(e->Components()[Index(e->Components().size())].get());
             } },
            { "touch target", [&] {
                 if (auto* g = e->GetComponent<Graphic>())
                     g->SetRaycastTarget(!g->RaycastTarget());
             } },
            { "group blocks", [&] {
                 auto* group = e->GetComponent<CanvasGroup>();
                 if (!group)
                     group = e->AddComponent<CanvasGroup>();
                 // A new group blocks touches by default, so on an element that had no group this
                 // step turns its subtree click-through; on one that had a group it flips the
                 // setting.
                 group->SetBlocksRaycasts(!group->BlocksRaycasts());
             } },
            { "add a mask", [&] { e->AddComponent<RectMask>(); } },
            { "to the front", [&] { e->SetAsLastSibling(); } },
            { "to the back", [&] { e->SetAsFirstSibling(); } },
            { "move under another", [&] { e->SetParent(Pick(Parents())); } },
            { "new element", [&] { AddElement(e); } },
            { "destroy", [&] { _rt.Destroy(e); } },
            { "a frame", [&] { _rt.Step(1.0 / 60); } },
            { "nested canvas on or off", [&] { Switch(_nested->GetComponent<Canvas>()); } },
            { "main canvas on or off", [&] { Switch(_main->GetComponent<Canvas>()); } },
            { "main canvas masked or not", [&] {
                 // The mask is added the first time and switched off and on after that, so
                 // repeated picks do not pile up masks on the canvas. The overlay's image below
                 // works the same way.
                 if (auto* mask = _main->GetComponent<RectMask>())
                     Switch(mask);
                 else
                     _main->AddComponent<RectMask>();
             } },
            { "overlay canvas takes touches or not", [&] {
                 if (auto* image = _overlay->GetComponent<Image>())
                     Switch(image);
                 else
                     _overlay->AddComponent<Image>();
             } },
            { "overlay in front or behind", [&] {
                 auto* c = _overlay->GetComponent<Canvas>();
                 c->SetSortingOrder(c->SortingOrder() == 1 ? -1 : 1);
             } },
        };
        const auto& [name, change] = changes[Index(changes.size())];
        change();
        // The path is read after the change, so it shows where the element stands now, for example
        // under its new parent. Destroy must therefore leave the object readable until this line.
        // For changes to a canvas or a plain frame, e is named although it was not the target.
        return name + " " + PathOf(e);
    }

private:
    // Both ends of the distribution are included, hence n - 1. n must be at least 1, and so the
    // list given to Pick must not be empty.
    size_t Index(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(_rng); }
    Object* Pick(const std::vector<Object*>& from) { return from[Index(from.size())]; }
    static void Switch(Component* c) { c->SetEnabled(!c->Enabled()); }

    // Collects the elements that still exist and are not marked destroyed. The result is never
    // empty, which Pick relies on. The raw pointers hold only until the tree is next changed, so
    // callers ask again each time.
    std::vector<Object*> LiveElements()
    {
        std::vector<Object*> live;
        for (auto& w : _elements)
            if (auto o = w.lock(); o && !o->IsDestroyed())
                live.push_back(o.get());
        // The replacement is added after the loop has ended, because AddElement appends to
        // _elements and could invalidate an iterator in use.
        if (live.empty())
            live.push_back(AddElement(_main));
        return live;
    }
    // Where elements go: the canvases (the main one twice as often) and the live elements.
    std::vector<Object*> Parents()
    {
        std::vector<Object*> parents = LiveElements();
        parents.insert(parents.end(), { _main, _main, _overlay, _nested });
        return parents;
    }

    Object* AddElement(Object* parent)
    {
        std::uniform_real_distribution<float> x(0, 1000), y(0, 1800), size(20, 600), chance(0, 1);
        // _elements only grows, even when objects die, so its size gives each element a name of
        // its own.
        Object* o = MakeRect(_rt, parent, "E" + std::to_string(_elements.size()), { x(_rng), y(_rng), size(_rng), size(_rng) });
        if (chance(_rng) < 0.1f)
            o->GetTransform().localEulerAngles.z = 45;
        if (chance(_rng) < 0.1f)
            o->GetTransform().localScale = { 0.5f, 2, 1 };
        // One draw decides the kind: below 0.5 an image, from 0.5 to 0.7 a text, and above that no
        // graphic at all. A draw of 0.62 gives a text. Elements without a graphic take no touches
        // themselves but still carry children, groups and masks.
        float kind = chance(_rng);
        if (kind < 0.5f)
            o->AddComponent<Image>()->SetRaycastTarget(chance(_rng) < 0.85f);
        else if (kind < 0.7f)
            o->AddComponent<Text>()->SetText("text");
        if (chance(_rng) < 0.15f)
            o->AddComponent<CanvasGroup>()->SetBlocksRaycasts(chance(_rng) < 0.5f);
        if (chance(_rng) < 0.15f)
            o->AddComponent<RectMask>();
        if (chance(_rng) < 0.1f)
            o->SetActive(false);
        // Held weakly, so that this list does not keep a destroyed element alive.
        _elements.push_back(o->Weak());
        return o;
    }

    std::mt19937 _rng;
    Runtime _rt;
    // Must stay declared after _rt: members are initialised in the order of declaration, and
    // Install needs a finished runtime.
    UiSystem& _ui { UiSystem::Install(_rt) };
    Object* _main { nullptr };
    Object* _overlay { nullptr };
    Object* _nested { nullptr };
    std::vector<std::weak_ptr<Object>> _elements;
};

} // namespace

TEST(UiHitIndex, AnswersWhatAWalkOfTheTreeGivesThroughEveryKindOfChange)
{
    for (unsigned seed : { 1u, 2u, 3u, 4u }) {
        // Each seed gets a fresh screen, so no state carries over from one sequence of changes to
        // the next.
        RandomScreen screen(seed);
        std::string change = "none yet";
        for (int step = 0; step < 150; ++step) {
            // Two passes over the same points: the first may build the lists, the second uses them.
            const std::vector<Vec2> points = screen.Points();
            for (int pass = 0; pass < 2; ++pass)
                for (Vec2 p : points) {
                    Object* indexed = screen.Ui().Raycast(p);
                    Object* walked = WalkedHit(screen.Ui(), p);
                    // ASSERT ends the test at the first difference, while the message can still
                    // name the last change made before it.
                    ASSERT_EQ(indexed, walked) << "seed " << seed << ", step " << step << " after \"" << change << "\", at (" << p.x
                                               << ", " << p.y << "): " << PathOf(indexed) << " instead of " << PathOf(walked);
                }
            // No frame is run after the change unless the change is itself a frame, so the index
            // has to notice most changes at the next touch, without help from Step.
            change = screen.Change();
        }
    }
}

// Uses the Builds() counter to tell a kept list from a rebuilt one, since the objects hit would be
// the same either way.
TEST(UiHitIndex, ListsAreKeptWhileTheScreenStaysPutAndBuiltWhenItSettles)
{
    // A laid-out column rewrites the same places every frame; that is not a change.
    Runtime rt;
    UiSystem& ui = UiSystem::Install(rt);
    Object* canvas = MakeCanvas(rt);
    Object* column = MakeRect(rt, canvas, "Column", { 0, 0, 1080, 0 });
    column->AddComponent<VerticalLayoutGroup>()->SetChildControlSize(true, false);
    column->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    for (int i = 0; i < 5; ++i)
        MakeButton(rt, column, "Row" + std::to_string(i), { 0, 0, 0, 150 });
    // The rows are all made at the same place and are only stacked by this layout. With rows 150
    // high, the middle of row i is then at 150 * i + 75, so y = 225 is in Row1 and y = 825 in
    // Row5.
    rt.Step(1.0 / 60);

    ASSERT_EQ(PathOf(ui.Raycast({ 540, 225 })), "Canvas/Column/Row1");
    // Read after the first touch, so the build that touch may need is already counted.
    const uint64_t builds = ui.HitIndex().Builds();
    for (int i = 0; i < 3; ++i)
        rt.Step(1.0 / 60);
    EXPECT_EQ(PathOf(ui.Raycast({ 540, 375 })), "Canvas/Column/Row2");
    EXPECT_EQ(ui.HitIndex().Builds(), builds);

    // A row added to the column is found by a touch in the frame that laid it out.
    MakeButton(rt, column, "Row5", { 0, 0, 0, 150 });
    rt.Step(1.0 / 60);
    EXPECT_EQ(PathOf(ui.Raycast({ 540, 825 })), "Canvas/Column/Row5");
    EXPECT_EQ(ui.HitIndex().Builds(), builds + 1);

    // Once the screen has settled for a frame, the lists are built before the touch comes.
    MakeButton(rt, column, "Row6", { 0, 0, 0, 150 });
    rt.Step(1.0 / 60); // laid out: things moved
    // The frame that moved things leaves the lists alone; building them while the layout is still
    // changing would be work thrown away if the next frame moved things again.
    EXPECT_EQ(ui.HitIndex().Builds(), builds + 1);
    rt.Step(1.0 / 60); // nothing moved
    // The count rises with no touch in between, so this build came from the quiet frame; the touch
    // below then adds none.
    EXPECT_EQ(ui.HitIndex().Builds(), builds + 2);
    EXPECT_EQ(PathOf(ui.Raycast({ 540, 975 })), "Canvas/Column/Row6");
    EXPECT_EQ(ui.HitIndex().Builds(), builds + 2);
}

TEST(UiHitIndex, ATouchAfterAChangeLandsWhereTheChangedScreenPutsIt)
{
    // One change to the screen set up in the loop below, with the point to touch afterwards and
    // the path of the object expected there.
    struct Case {
        const char* change;
        std::function<void(Runtime&, Object* canvas, Object* overlay)> apply;
        Vec2 at;
        const char* hit;
    };
    auto find = [](Object* canvas, const char* name) { return canvas->FindChild(name); };
    const Case cases[] = {
        { "the back one brought to the front", [&](Runtime&, Object* c, Object*) { find(c, "Back")->SetAsLastSibling(); }, { 250, 250 },
            "Canvas/Back" },
        { "the front one moved away", [&](Runtime&, Object* c, Object*) { find(c, "Front")->GetTransform().anchoredPosition.x += 600; },
            { 250, 250 }, "Canvas/Back" },
        { "the front one hidden", [&](Runtime&, Object* c, Object*) { find(c, "Front")->SetActive(false); }, { 250, 250 }, "Canvas/Back" },
        { "the front one destroyed", [&](Runtime& rt, Object* c, Object*) { rt.Destroy(find(c, "Front")); }, { 250, 250 }, "Canvas/Back" },
        { "the front one no longer a touch target",
            [&](Runtime&, Object* c, Object*) { find(c, "Front")->GetComponent<Image>()->SetRaycastTarget(false); }, { 250, 250 },
            "Canvas/Back" },
        { "the front one's group turned click-through",
            [&](Runtime&, Object* c, Object*) { find(c, "Front")->GetComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, { 250, 250 },
            "Canvas/Back" },
        { "the front one moved to the other canvas",
            [&](Runtime&, Object* c, Object* overlay) { find(c, "Front")->SetParent(find(overlay, "Shelf")); }, { 250, 1650 },
            "Overlay/Shelf/Front" },
        { "a new panel with a button in it",
            [&](Runtime& rt, Object* c, Object*) { MakeButton(rt, MakeRect(rt, c, "Panel", { 600, 600, 400, 400 }), "New", { 0, 0, 100, 100 }); },
            { 650, 650 }, "Canvas/Panel/New" },
        { "the front one scaled to nothing", [&](Runtime&, Object* c, Object*) { find(c, "Front")->GetTransform().localScale = { 0, 0, 1 }; },
            { 250, 250 }, "Canvas/Back" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Runtime rt;
        UiSystem& ui = UiSystem::Install(rt);
        Object* canvas = MakeCanvas(rt);
        Object* overlay = MakeCanvas(rt, "Overlay");
        MakeRect(rt, overlay, "Shelf", { 0, 1400, 1080, 520 });
        MakeButton(rt, canvas, "Back", { 100, 100, 300, 300 });
        // Back covers 100 to 400 both ways and Front 200 to 500, so (250, 250) lies in both and
        // Front wins as the later child. The group is there for the click-through case to switch.
        MakeButton(rt, canvas, "Front", { 200, 200, 300, 300 })->GetObject()->AddComponent<CanvasGroup>();
        // Without this touch the lists could be built for the first time after the change, and a
        // stale list would go unnoticed.
        ASSERT_EQ(PathOf(ui.Raycast({ 250, 250 })), "Canvas/Front"); // both canvases' lists built
        c.apply(rt, canvas, overlay);
        EXPECT_EQ(PathOf(ui.Raycast(c.at)), c.hit);
        // Holds the reference walk to the same hand-worked answer, so an error shared by index and
        // walk would show in the line above.
        EXPECT_EQ(ui.Raycast(c.at), WalkedHit(ui, c.at));
    }
}
