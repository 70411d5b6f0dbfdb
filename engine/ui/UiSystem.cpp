/*
 * Keeps weak lists of canvases, layout controllers and scroll views, and from them answers what to
 * draw, where a touch lands and how elements are sized. Install ties the system to the runtime's
 * frame: queued touches are handled before Update, then layout, scrolling and the hit lists after
 * LateUpdate. RootCanvases gives the back-to-front order that drawing, raycasts and the
 * covered-view check share. Walk turns each root canvas's tree into draw items, passing alpha,
 * clip and touch state down. The cover noted by SetCover lets only the per-frame layout pass skip
 * hidden views; forced passes run them too.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/LayoutElementSource.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiCast.h"

#include <algorithm>
#include <vector>

namespace wp {

namespace {
    // Expired entries are dropped on the way in, so the list stays short without a separate
    // clean-up. Registering twice keeps the one entry at its first place, which matters where a
    // stable sort later falls back on registration order.
    void AddUnique(std::vector<std::weak_ptr<Component>>& list, Component* c)
    {
        std::erase_if(list, [](auto& w) { return w.expired(); });
        for (auto& w : list)
            if (w.lock().get() == c)
                return;
        list.push_back(c->weak_from_this());
    }

    // Removing a component that is not in the list does nothing to the others. One that is already
    // being destroyed can no longer be locked, so its entry goes as an expired one.
    void Remove(std::vector<std::weak_ptr<Component>>& list, Component* c)
    {
        std::erase_if(list, [c](auto& w) {
            auto p = w.lock();
            return !p || p.get() == c;
        });
    }

    // The object itself counts: one without a parent has depth 1, its child 2, and null gives 0.
    int Depth(const Object* o)
    {
        int d = 0;
        for (; o; o = o->Parent())
            ++d;
        return d;
    }

    // The root counts as under itself, so rebuilding the layout of an object includes the
    // controllers on that object.
    bool IsUnder(const Object* o, const Object* root)
    {
        for (; o; o = o->Parent())
            if (o == root)
                return true;
        return false;
    }

    Rect Intersect(const Rect& a, const Rect& b)
    {
        float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
        // Rectangles that do not meet would give a negative size, hence the floor at 0: x ranges
        // 0..100 and 150..200 give x0 = 150 and x1 = 100, so the width is 0 and not -50.
        return { x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0) };
    }

    // Walk takes this by value, so what an element's groups and masks change reaches its own
    // subtree but not its siblings. The clip means something only while clipped is true.
    struct WalkState {
        float alpha;
        bool clickThrough;
        bool clipped;
        Rect clip;
        // The content of the scroll view being walked: its rows are left out where they lie
        // outside the view's clip.
        const Object* rows { nullptr };
    };

    // The comparisons are strict, so rectangles that only share an edge do not overlap: a row
    // spanning 0..100 is left out of a clip that starts at 100.
    bool Overlaps(const Rect& a, const Rect& b)
    {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }

    // An element's item is added before its children's, so the list runs back to front. The checks
    // for inactive and destroyed objects are made on the children before the call; the object
    // passed in is not checked here.
    void Walk(const Object& o, const UiGeometry& g, WalkState s, std::vector<UiDrawItem>& out)
    {
        Graphic* graphic = nullptr;
        bool mask = false;
        for (auto& c : o.Components()) {
            Component* comp = c.get();
            if (!comp->Enabled())
                continue;
            // Groups multiply down the tree: 0.5 above and 0.5 here give 0.25. A group that
            // ignores its parents replaces both values instead, giving 0.5, and can make its
            // subtree touchable again under a click-through parent.
            if (auto* group = UiCast<CanvasGroup>(comp)) {
                if (group->IgnoreParentGroups()) {
                    s.alpha = group->Alpha();
                    s.clickThrough = !group->BlocksRaycasts();
                } else {
                    s.alpha *= group->Alpha();
                    s.clickThrough = s.clickThrough || !group->BlocksRaycasts();
                }
            } else if (!graphic && (graphic = UiCast<Graphic>(comp))) {
            } else if (UiCast<RectMask>(comp)) {
                mask = true;
            } else if (auto* scroll = UiCast<ScrollRect>(comp)) {
                // The content may lie several levels down, so the pointer travels with the state
                // until the walk reaches that object. A scroll view nested inside replaces it for
                // its own subtree only.
                s.rows = scroll->Content();
            }
        }
        // A hidden view (transparent and click-through) neither draws nor takes touches; its
        // subtree is left out. (A group under it that ignores its parents is left out with it.)
        if (s.alpha <= 0 && s.clickThrough)
            return;
        if (mask) {
            // Nested masks can only narrow the clip. It is set before the item is built, so the
            // mask's own graphic is clipped too, and it uses the axis-aligned bounds, so a rotated
            // mask clips to the box around it.
            s.clip = s.clipped ? Intersect(s.clip, g.rect) : g.rect;
            s.clipped = true;
        }
        if (graphic) {
            UiDrawItem item;
            item.object = const_cast<Object*>(&o);
            item.graphic = graphic;
            item.geometry = g;
            item.groupAlpha = s.alpha;
            // groupAlpha leaves out the graphic's own colour and alpha includes it: a group at 0.5
            // and a colour alpha of 0.8 give 0.4. An item with alpha 0 is still listed if its
            // groups block touches, since it can still be hit.
            item.alpha = s.alpha * graphic->GetColor().a;
            item.clipped = s.clipped;
            item.clip = s.clip;
            item.raycastable = graphic->RaycastTarget() && !s.clickThrough;
            out.push_back(item);
        }
        // A scroll view draws only the rows that reach into its viewport: a list of thousands
        // costs what its visible rows cost. (What a row draws lies inside its rectangle; the mask
        // would clip the rest of it anyway.)
        const bool rows = &o == s.rows && s.clipped;
        for (auto& child : o.Children()) {
            if (!child->ActiveSelf() || child->IsDestroyed())
                continue;
            UiGeometry childGeometry = RectTransformUtility::ChildGeometry(g, *child);
            // Only direct children of the content are tested, and one that is left out takes its
            // whole subtree with it, which is what saves the time.
            if (rows && !Overlaps(childGeometry.rect, s.clip))
                continue;
            Walk(*child, childGeometry, s, out);
        }
    }
}

UiSystem& UiSystem::Install(Runtime& runtime)
{
    if (auto* existing = runtime.GetServices().Find<UiSystem>())
        return *existing;
    auto ui = std::make_shared<UiSystem>(runtime);
    runtime.GetServices().Provide<UiSystem>(ui);
    runtime.GetServices().Provide<InputRouter>(ui->_input);
    UiSystem* raw = ui.get(); // the hooks go with the system
    // The hooks capture a raw pointer because a shared_ptr held by the runtime's hook would keep
    // the system alive, and the system in turn owns the connection to that hook.
    ui->_inputHook = runtime.AddFrameHook(FramePhase::BeforeUpdate, [raw] { raw->Input().ProcessQueued(); });
    ui->_layoutHook = runtime.AddFrameHook(FramePhase::AfterLateUpdate, [raw] { raw->OnAfterLateUpdate(); });
    return *ui;
}

UiSystem* UiSystem::Find(Runtime& runtime) { return runtime.GetServices().Find<UiSystem>(); }

// The router receives a reference to a system still under construction: only _runtime is set by
// then, so its constructor may keep the reference but must not use the lists or the screen size.
UiSystem::UiSystem(Runtime& runtime) : _runtime(runtime), _input(std::make_shared<InputRouter>(*this)) { }

UiSystem::~UiSystem() = default;

// ---------------------------------------------------------------- scaling

void UiSystem::SetScreenSize(int widthPixels, int heightPixels)
{
    // A size of at least one pixel keeps ScaleFactor above zero, which ScreenToCanvas divides by.
    _screen = { static_cast<float>(std::max(1, widthPixels)), static_cast<float>(std::max(1, heightPixels)) };
}

float UiSystem::ScaleFactor() const
{
    // The smaller ratio makes the whole reference canvas fit. On a 1080×2400 screen the ratios are
    // 1 and 1.25, so the scale is 1 and a band of 240 pixels is left above and below.
    return std::min(_screen.x / Canvas::kReferenceWidth, _screen.y / Canvas::kReferenceHeight);
}

Vec2 UiSystem::CanvasToScreen(Vec2 p) const
{
    float s = ScaleFactor();
    Vec2 offset { (_screen.x - Canvas::kReferenceWidth * s) / 2, (_screen.y - Canvas::kReferenceHeight * s) / 2 };
    return offset + p * s;
}

Vec2 UiSystem::ScreenToCanvas(Vec2 p) const
{
    float s = ScaleFactor();
    Vec2 offset { (_screen.x - Canvas::kReferenceWidth * s) / 2, (_screen.y - Canvas::kReferenceHeight * s) / 2 };
    // The exact reverse of CanvasToScreen, without clamping: on a 1080×2400 screen, pixel (0, 240)
    // is canvas (0, 0) and pixel (0, 0) is canvas (0, -240), outside the canvas.
    return (p - offset) * (1 / s);
}

Rect UiSystem::CanvasToScreen(Rect r) const
{
    Vec2 a = CanvasToScreen(Vec2 { r.x, r.y });
    float s = ScaleFactor();
    return { a.x, a.y, r.w * s, r.h * s };
}

// ---------------------------------------------------------------- drawing

std::vector<Canvas*> UiSystem::RootCanvases() const
{
    std::vector<Canvas*> roots;
    for (auto& w : _canvases) {
        auto c = w.lock();
        if (!c || !c->IsActiveAndEnabled())
            continue;
        // The cast holds because only Register(Canvas*) adds to this list. A canvas nested in
        // another is skipped below, since the walk of its root canvas reaches it.
        auto* canvas = static_cast<Canvas*>(c.get());
        if (RectTransformUtility::RootCanvasOf(*canvas->GetObject()) == canvas)
            roots.push_back(canvas);
    }
    // Overlay canvases come last, and so in front, whatever their sorting order: an overlay at
    // order 0 has key (1, 0, ...) and sorts after another canvas at order 100 with key (0, 100,
    // ...).
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        auto key = [](Canvas* c) { return std::make_tuple(c->RenderMode() == CanvasRenderMode::Overlay ? 1 : 0, c->SortingOrder(), c->EnableOrder()); };
        return key(a) < key(b);
    });
    return roots;
}

void UiSystem::BuildDrawList(UiDrawList& out) const
{
    // The item vectors keep their storage from one frame to the next.
    auto roots = RootCanvases();
    out.canvases.resize(roots.size());
    for (size_t i = 0; i < roots.size(); ++i) {
        Canvas* canvas = roots[i];
        UiCanvasDraw& draw = out.canvases[i];
        draw.canvas = canvas;
        draw.items.clear();
        // The canvas's own groups are applied by the walk; start from the groups above it.
        WalkState s { 1, false, false, {} };
        if (auto* parent = canvas->GetObject()->Parent()) {
            s.alpha = RectTransformUtility::GroupAlpha(*parent);
            s.clickThrough = !RectTransformUtility::GroupsBlockRaycasts(*parent);
        }
        Walk(*canvas->GetObject(), RectTransformUtility::Geometry(*canvas->GetObject()), s, draw.items);
    }
}

// The roots are gathered anew for each query, so a canvas just disabled or given another sorting
// order counts at once.
Object* UiSystem::Raycast(Vec2 p) const { return _hits.Raycast(RootCanvases(), p); }

// ---------------------------------------------------------------- layout

void UiSystem::ForceLayout() { RunLayout(nullptr); }

void UiSystem::ForceRebuildLayoutImmediate(Object& root) { RunLayout(&root); }

void UiSystem::SetCover(Object* cover, Rect rect, float alpha)
{
    _cover = cover;
    _coverRect = rect;
    _coverAlpha = alpha;
}

std::vector<const Object*> UiSystem::CoveredSubtrees() const
{
    std::vector<const Object*> covered;
    const Object* cover = _cover.Get();
    if (!cover || !cover->ActiveInHierarchy())
        return covered;
    const auto* graphic = cover->GetComponent<Graphic>();
    if (!graphic || !graphic->Enabled())
        return covered;
    const Rect now = RectTransformUtility::CanvasRect(*cover);
    // The comparison is exact on purpose of staying cautious: the slightest move or fade returns
    // an empty list, which means nothing is left out of layout.
    if (now.x != _coverRect.x || now.y != _coverRect.y || now.w != _coverRect.w || now.h != _coverRect.h
        || RectTransformUtility::GroupAlpha(*cover) * graphic->GetColor().a != _coverAlpha)
        return covered;
    // The canvases drawn before the cover's, then along the cover's parents the siblings drawn
    // before each (a parent draws under its children, earlier siblings under later ones).
    const Canvas* own = RectTransformUtility::RootCanvasOf(*cover);
    for (Canvas* canvas : RootCanvases()) {
        if (canvas == own)
            break;
        covered.push_back(canvas->GetObject());
    }
    // If the canvas holds A, P, B and P holds X, the cover, Y, the first round adds X and the
    // second adds A. Y and B are drawn later and stay in the layout, as does P itself.
    for (const Object* o = cover; o->Parent() && !(own && o == own->GetObject()); o = o->Parent())
        for (auto& sibling : o->Parent()->Children()) {
            if (sibling.get() == o)
                break;
            covered.push_back(sibling.get());
        }
    return covered;
}

void UiSystem::RunLayout(Object* root, bool leaveOutCovered)
{
    const std::vector<const Object*> covered = leaveOutCovered ? CoveredSubtrees() : std::vector<const Object*> {};
    // The covered list holds only the tops of subtrees, so the search has to climb from the
    // controller's object through its parents.
    auto isCovered = [&covered](const Object* o) {
        for (; o; o = o->Parent())
            if (std::find(covered.begin(), covered.end(), o) != covered.end())
                return true;
        return false;
    };
    int left = 0;
    struct Entry {
        // Holding the component keeps the raw controller pointer valid even if a layout step
        // destroys objects. The steps also run over this fixed list, so registering or
        // unregistering during the pass does not disturb it.
        std::shared_ptr<Component> keep;
        LayoutController* controller;
        int depth;
    };
    std::vector<Entry> entries;
    entries.reserve(_controllers.size());
    for (auto& w : _controllers) {
        auto c = w.lock();
        if (!c || !c->IsActiveAndEnabled())
            continue;
        if (root && !IsUnder(c->GetObject(), root))
            continue;
        if (!covered.empty() && isCovered(c->GetObject())) {
            ++left;
            continue;
        }
        auto* lc = static_cast<LayoutController*>(c.get());
        entries.push_back({ c, lc, Depth(c->GetObject()) });
    }
    // Stored before the early return, so a frame with nothing to lay out reports its own counts
    // and not those of an earlier frame.
    if (leaveOutCovered)
        _lastLayout = { static_cast<int>(entries.size()), left };
    if (entries.empty())
        return;
    // Parents before children; on one object the fitters before the groups.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        return a.controller->IsSelfController() && !b.controller->IsSelfController();
    });
    // A controller that throws is logged and the others still run.
    auto guarded = [](LayoutController* c, auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            Log::Error("Layout of {} failed: {}", c->GetObject()->Name(), e.what());
        }
    };
    // The horizontal axis is finished for all entries before the vertical one starts, so a height
    // can depend on a width already set. For a panel holding a list, each axis asks the list, then
    // the panel, and then sets the panel, then the list.
    for (int axis = 0; axis < 2; ++axis) {
        // Sizes are asked for bottom up, then set top down.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (auto* src = UiCast<LayoutElementSource>(it->controller))
                guarded(it->controller, [&] {
                    if (axis == 0)
                        src->CalculateLayoutInputHorizontal();
                    else
                        src->CalculateLayoutInputVertical();
                });
        for (auto& e : entries)
            guarded(e.controller, [&] {
                if (axis == 0)
                    e.controller->SetLayoutHorizontal();
                else
                    e.controller->SetLayoutVertical();
            });
    }
}

void UiSystem::OnAfterLateUpdate()
{
    RunLayout(nullptr, true);
    std::erase_if(_scrolls, [](auto& w) { return w.expired(); });
    // A copy, because AfterLayout may lead to views being registered or unregistered, which would
    // upset a loop over the member. A view disabled meanwhile is still in the copy but fails the
    // check below.
    auto scrolls = _scrolls;
    float dt = static_cast<float>(_runtime.GetTime().unscaledDeltaTime);
    for (auto& w : scrolls)
        if (auto c = w.lock(); c && c->IsActiveAndEnabled()) {
            try {
                static_cast<ScrollRect*>(c.get())->AfterLayout(dt);
            } catch (const std::exception& e) {
                Log::Error("Scroll view {} failed: {}", c->GetObject()->Name(), e.what());
            }
        }
    // A frame in which nothing moved: the screen has settled after a change, and the touch that
    // usually follows finds the hit lists ready instead of building them. While something
    // animates, the lists wait for a touch or a quiet frame.
    // Once per still stretch: the frames after it find every list built.
    const uint64_t changes = _runtime.ObjectChanges();
    // If the count goes from 5 to 6, this frame only records 6; the next one sees 6 again and
    // prepares; later ones find 6 already prepared. The starting value of _changesPrepared lets
    // the first still stretch prepare even at count 0.
    if (changes == _changesAtFrameEnd && changes != _changesPrepared) {
        _hits.Prepare(RootCanvases());
        _changesPrepared = changes;
    }
    _changesAtFrameEnd = changes;
}

// ---------------------------------------------------------------- registration

void UiSystem::Register(Canvas* canvas) { AddUnique(_canvases, canvas); }
// Each overload pair works on its own list, and that is what makes the static casts from Component
// elsewhere valid.
void UiSystem::Unregister(Canvas* canvas) { Remove(_canvases, canvas); }
void UiSystem::Register(LayoutController* controller) { AddUnique(_controllers, controller); }
void UiSystem::Unregister(LayoutController* controller) { Remove(_controllers, controller); }
void UiSystem::Register(ScrollRect* scroll) { AddUnique(_scrolls, scroll); }
void UiSystem::Unregister(ScrollRect* scroll) { Remove(_scrolls, scroll); }

} // namespace wp
