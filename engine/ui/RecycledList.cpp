#include "engine/ui/RecycledList.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace wp {

void RecycledList::SetSource(Source source)
{
    _source = std::move(source);
    Refresh();
}

float RecycledList::Spacing() const
{
    auto* group = GetObject()->GetComponent<HorizontalOrVerticalLayoutGroup>();
    return group ? group->Spacing() : 0;
}

// Measured on the first object of the kind, which waits in the pool for its first item.
float RecycledList::Height(int kind)
{
    if (auto it = _heights.find(kind); it != _heights.end())
        return it->second;
    auto& pool = _pools[kind];
    if (pool.empty()) {
        if (Object* o = _source.make ? _source.make(GetObject(), kind) : nullptr) {
            Adopt(o, kind);
            o->SetActive(false);
            o->SetName(kUnusedName);
            pool.push_back(o);
        }
    }
    const float height = pool.empty() ? 0 : LayoutUtility::Sizes(*pool.front(), 1).preferred;
    _heights[kind] = height;
    return height;
}

void RecycledList::Adopt(Object* o, int kind)
{
    ++_made;
    auto* outOfLayout = o->AddComponent<LayoutElement>();
    outOfLayout->SetIgnoreLayout(true);
    outOfLayout->SetEnabled(false);
    _outOfLayout[o] = outOfLayout;
    _kinds[o] = kind;
}

void RecycledList::Measure()
{
    auto* group = GetObject()->GetComponent<HorizontalOrVerticalLayoutGroup>();
    const float top = group ? group->GetPadding().top : 0;
    const float spacing = Spacing();
    const size_t n = _source.count ? _source.count() : 0;
    _tops.resize(n);
    _before.resize(n + 1);
    _items.clear();
    _kept.clear();
    float before = 0;
    for (size_t i = 0; i < n; ++i) {
        _items[KeyOf(i)] = i;
        if (_source.keep && _source.keep(i))
            _kept.push_back(i);
        _before[i] = before;
        _tops[i] = top + before;
        if (!_hidden.contains(KeyOf(i)))
            before += HeightOf(i) + spacing;
    }
    _before[n] = before;
}

float RecycledList::ExtentOf(size_t item) { return _hidden.contains(KeyOf(item)) ? 0 : HeightOf(item); }

// A built object that switched itself off (an ad slot that got no ad) takes no room, as in a
// list that builds every row; switched on again, it takes its room back.
bool RecycledList::FollowHiding()
{
    bool changed = false;
    for (const auto& [key, o] : _bound) {
        const bool hidden = !o->ActiveSelf();
        if (hidden != _hidden.contains(key)) {
            if (hidden)
                _hidden.insert(key);
            else
                _hidden.erase(key);
            changed = true;
        }
    }
    return changed;
}

// The items that meet the viewport widened by kAhead of its height on either side. The content
// hangs from the viewport's top: its anchored y is how far it has scrolled.
RecycledList::Window RecycledList::WindowAt()
{
    const Object* content = GetObject();
    const Object* viewport = content->Parent();
    if (_tops.empty() || !viewport)
        return {};
    const float scrolled = std::as_const(*content).GetTransform().anchoredPosition.y;
    const float view = RectTransformUtility::RectSize(*viewport).y;
    const float from = scrolled - view * kAhead, to = scrolled + view * (1 + kAhead);
    size_t first = static_cast<size_t>(std::upper_bound(_tops.begin(), _tops.end(), from) - _tops.begin());
    if (first > 0 && _tops[first - 1] + ExtentOf(first - 1) > from)
        --first;
    size_t end = static_cast<size_t>(std::lower_bound(_tops.begin(), _tops.end(), to) - _tops.begin());
    return { first, std::max(first, end) };
}

void RecycledList::Refresh()
{
    Measure();
    Apply(WindowAt(), true);
}

bool RecycledList::FollowViewport()
{
    if (_applying)
        return false;
    if (FollowHiding()) {
        Measure();
        Apply(WindowAt(), false);
        return true;
    }
    const Window window = WindowAt();
    if (window == _window)
        return false;
    Apply(window, false);
    return true;
}

Object* RecycledList::Bound(size_t i) const
{
    if (i >= _tops.size())
        return nullptr;
    auto it = _bound.find(KeyOf(i));
    return it == _bound.end() ? nullptr : it->second;
}

size_t RecycledList::ItemOf(const Object* object) const
{
    for (const auto& [key, o] : _bound)
        if (o == object)
            if (auto it = _items.find(key); it != _items.end())
                return it->second;
    return Count();
}

Object* RecycledList::Take(int kind, size_t key)
{
    auto& pool = _pools[kind];
    Object* o = nullptr;
    if (!pool.empty()) {
        // The object that showed this item last, if it waits (what it loaded for the item, an
        // ad in a slot, comes back with it); else the longest waiting, so objects made ahead come
        // out in the order they were made.
        auto it = std::find_if(pool.begin(), pool.end(), [&](const Object* p) {
            auto last = _lastKey.find(p);
            return last != _lastKey.end() && last->second == key;
        });
        if (it == pool.end())
            it = std::find_if(pool.begin(), pool.end(), [&](const Object* p) { return !_lastKey.contains(p); });
        if (it == pool.end())
            it = pool.begin();
        o = *it;
        pool.erase(it);
        o->SetActive(true);
    } else {
        o = _source.make(GetObject(), kind);
        if (!o)
            return nullptr;
        Adopt(o, kind);
        o->SetActive(true);
    }
    _kinds[o] = kind;
    return o;
}

void RecycledList::Release(size_t key)
{
    auto it = _bound.find(key);
    if (it == _bound.end())
        return;
    Object* o = it->second;
    _bound.erase(it);
    Pin(o, false);
    o->SetActive(false);
    o->SetName(kUnusedName);
    // An object that keeps itself off (a slot that gave up) is not handed to another item: it
    // goes, and its item keeps taking no room, as it would in a list that built every row.
    if (_hidden.contains(key)) {
        _kinds.erase(o);
        _outOfLayout.erase(o);
        _lastKey.erase(o);
        --_made;
        GetRuntime().Destroy(o);
        return;
    }
    _lastKey[o] = key;
    _pools[_kinds[o]].push_back(o);
}

void RecycledList::Pin(Object* object, bool pinned)
{
    if (auto it = _outOfLayout.find(object); it != _outOfLayout.end() && it->second->Enabled() != pinned)
        it->second->SetEnabled(pinned);
}

// Where the layout group would put the item among all the others: its top at the item's top,
// across the list's width inside the padding (the rows of these lists take the list's width).
void RecycledList::Place(Object* object, size_t item)
{
    Pin(object, true);
    auto* group = GetObject()->GetComponent<HorizontalOrVerticalLayoutGroup>();
    const Padding padding = group ? group->GetPadding() : Padding {};
    const float width = RectTransformUtility::RectSize(*GetObject()).x - padding.left - padding.right;
    const float height = ExtentOf(item);
    Transform t = std::as_const(*object).GetTransform();
    t.anchorMin = { 0, 1 };
    t.anchorMax = { 0, 1 };
    t.sizeDelta = { width, height };
    t.anchoredPosition = { padding.left + width * t.pivot.x, -_tops[item] - height * (1 - t.pivot.y) };
    object->SetTransform(t);
}

Object* RecycledList::Spacer(const char* name)
{
    Object* o = GetRuntime().CreateObject(name, GetObject());
    o->GetTransform().sizeDelta = { 0, 0 };
    o->AddComponent<LayoutElement>();
    return o;
}

void RecycledList::Apply(Window window, bool rebindAll)
{
    _applying = true;
    const size_t n = _tops.size();
    window.end = std::min(window.end, n);
    window.first = std::min(window.first, window.end);
    auto inWindow = [&](size_t i) { return i >= window.first && i < window.end; };
    auto bind = [this](Object* o, size_t i) {
        _source.bind(o, i);
        if (_source.name)
            o->SetName(_source.name(i));
    };

    // Objects whose item left the list or changed kind, or stands out of the window (and was not
    // asked for), go back to their pools first.
    std::erase_if(_realized, [&](size_t key) {
        auto it = _items.find(key);
        return !_bound.contains(key) || it == _items.end() || inWindow(it->second);
    });
    std::vector<size_t> gone;
    for (const auto& [key, o] : _bound) {
        auto it = _items.find(key);
        const bool asked = std::find(_realized.begin(), _realized.end(), key) != _realized.end()
            || (it != _items.end() && std::binary_search(_kept.begin(), _kept.end(), it->second));
        if (it == _items.end() || _kinds[o] != _source.kind(it->second) || (!inWindow(it->second) && !asked))
            gone.push_back(key);
    }
    for (size_t key : gone)
        Release(key);
    std::erase_if(_realized, [&](size_t key) { return !_bound.contains(key); });

    for (size_t i = window.first; i < window.end; ++i) {
        Object* o = Bound(i);
        if (!o) {
            if (_hidden.contains(KeyOf(i)))
                continue;
            o = Take(_source.kind(i), KeyOf(i));
            if (!o)
                continue;
            _bound[KeyOf(i)] = o;
            bind(o, i);
        } else if (rebindAll) {
            bind(o, i);
        }
        Pin(o, false);
    }
    // Out of the window: the items asked for, and the kept ones (made now if they are new).
    std::vector<size_t> outside;
    for (size_t key : _realized)
        outside.push_back(_items[key]);
    for (size_t i : _kept)
        if (!inWindow(i) && std::find(outside.begin(), outside.end(), i) == outside.end()) {
            if (!Bound(i) && _hidden.contains(KeyOf(i)))
                continue;
            if (!Bound(i)) {
                Object* o = Take(_source.kind(i), KeyOf(i));
                if (!o)
                    continue;
                _bound[KeyOf(i)] = o;
                bind(o, i);
            } else if (rebindAll) {
                bind(Bound(i), i);
            }
            outside.push_back(i);
        }
    for (size_t key : _realized) {
        if (rebindAll)
            bind(_bound[key], _items[key]);
    }
    std::sort(outside.begin(), outside.end());
    for (size_t i : outside)
        Place(Bound(i), i);

    // The spacers stand for the items before and after the window, spacing included.
    if (!_above) {
        _above = Spacer("RecycledAbove");
        _below = Spacer("RecycledBelow");
    }
    // Each takes the room of the shown items it stands for with the spacing after each, but for
    // the spacing the layout group puts after the spacer itself. With nothing shown in the window,
    // the one above stands for the whole list.
    const float spacing = Spacing();
    const float above = _before[window.first], shown = _before[window.end] - above, below = _before[n] - _before[window.end];
    const bool aboveOn = shown > 0 ? above > 0 : above + below > 0;
    const bool belowOn = shown > 0 && below > 0;
    const float aboveHeight = aboveOn ? (shown > 0 ? above : above + below) - spacing : 0;
    const float belowHeight = belowOn ? below - spacing : 0;
    for (auto [spacer, on, height] : { std::tuple { _above, aboveOn, aboveHeight }, std::tuple { _below, belowOn, belowHeight } }) {
        auto* size = spacer->GetComponent<LayoutElement>();
        if (size->PreferredHeight() != height)
            size->SetPreferredHeight(height);
        if (spacer->ActiveSelf() != on)
            spacer->SetActive(on);
    }
    int at = 0;
    auto put = [&at](Object* o) {
        if (o->SiblingIndex() != at)
            o->SetSiblingIndex(at);
        ++at;
    };
    put(_above);
    for (size_t i = window.first; i < window.end; ++i)
        if (Object* o = Bound(i))
            put(o);
    put(_below);
    // Then the ones out of the window in the list's order, as a list that builds every row has
    // them (what they start in their first frame goes in that order).
    for (size_t i : outside)
        put(Bound(i));
    _window = window;
    _applying = false;
}

Object* RecycledList::Realize(size_t i)
{
    if (i >= _tops.size())
        return nullptr;
    if (Object* o = Bound(i))
        return o;
    Object* o = Take(_source.kind(i), KeyOf(i));
    if (!o)
        return nullptr;
    _bound[KeyOf(i)] = o;
    _source.bind(o, i);
    if (_source.name)
        o->SetName(_source.name(i));
    _realized.push_back(KeyOf(i));
    if (_realized.size() > kMaxRealized) {
        const size_t oldest = _realized.front();
        _realized.erase(_realized.begin());
        Release(oldest);
    }
    Place(o, i);
    return o;
}

Object* RecycledList::RealizeNamed(std::string_view name)
{
    if (!_source.name)
        return nullptr;
    for (size_t i = 0; i < _tops.size(); ++i)
        if (_source.name(i) == name)
            return Realize(i);
    return nullptr;
}

} // namespace wp
