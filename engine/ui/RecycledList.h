#pragma once
#include "engine/core/Component.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wp {

class Object;

// The rows of a long vertical list, built only near the viewport of its scroll view and reused as
// it scrolls: a list of thousands costs what its few visible rows cost. It sits on the scroll
// view's content (anchored at the top of the viewport, with a vertical layout group and a
// content-size fitter, as UiBuild's scroll lists are). The items outside the window of built rows
// are stood for by two spacers of their summed height at either end of the window, so the layout
// group places the built rows where they would stand in the whole list, and the content keeps
// the whole list's height (scroll position, jump to the end).
//
// Each item has a kind (rows, ad slots, ...); every object of a kind is as tall as the preferred
// height the first one reports to the layout group. A kind has a pool of objects.
// An object leaving the window is switched off and kept in its kind's pool; an item coming in
// takes one from the pool (or a new one) and is bound to it. A bound object takes the name the
// source gives its item, so automation paths and tests name items as before; an item out of the
// window is built on request (Realize) and placed where it would stand, so a path to it finds it.
class RecycledList : public Component {
public:
    struct Source {
        std::function<size_t()> count;
        // The kind of item i (0 when the list has one kind).
        std::function<int(size_t)> kind;
        // What item i shows, the same while it moves in the list: a built object stays with what
        // it shows across Refresh (default: the item's place).
        std::function<size_t(size_t)> key;
        // A new object of a kind under the content (bound before it shows).
        std::function<Object*(Object* content, int kind)> make;
        // Shows item i in the object.
        std::function<void(Object*, size_t)> bind;
        // The name the object of item i takes.
        std::function<std::string(size_t)> name;
        // Whether item i stays built wherever it stands (a few slots that load something from
        // the moment the list shows, as a list that builds every row would have them). Keep few.
        std::function<bool(size_t)> keep;
    };

    // Rows built beyond either edge of the viewport, as a share of its height: a flick moves the
    // window by a row at a time instead of rebuilding rows every frame.
    static constexpr float kAhead = 0.25f;
    // The name of an object waiting in a pool: a path never finds it for an item.
    static constexpr const char* kUnusedName = "(unused row)";
    // At most this many items out of the window are kept built for automation at once.
    static constexpr size_t kMaxRealized = 8;

    void SetSource(Source source);
    // The items changed (count, order or content): every built row is bound again.
    void Refresh();
    // Follows the content's scroll position; true when the window moved (rows bound anew).
    bool FollowViewport();

    size_t Count() const { return _tops.size(); }
    // The object showing item i, or null when the item is not built.
    Object* Bound(size_t i) const;
    // The object showing item i, built (and placed where it stands in the list) if it is not.
    Object* Realize(size_t i);
    // The same for the item whose object would take this name; null when none would.
    Object* RealizeNamed(std::string_view name);
    // The objects the list holds, bound or pooled.
    size_t BuiltCount() const { return _made; }
    // The item an object shows, or Count() when it is pooled or not one of this list's.
    size_t ItemOf(const Object* object) const;

private:
    struct Window {
        size_t first { 0 };
        size_t end { 0 };
        bool operator==(const Window&) const = default;
    };
    void Measure();
    Window WindowAt();
    void Apply(Window window, bool rebindAll);
    Object* Take(int kind, size_t key);
    void Adopt(Object* object, int kind);
    void Release(size_t key);
    void Place(Object* object, size_t item);
    void Pin(Object* object, bool pinned);
    Object* Spacer(const char* name);
    float Spacing() const;
    float Height(int kind);
    float HeightOf(size_t item) { return Height(_source.kind(item)); }
    // Its height, or 0 while its object keeps itself switched off.
    float ExtentOf(size_t item);
    bool FollowHiding();

    Source _source;
    // The top of every item from the content's top, the padding included, and the room the shown
    // items before each take (spacing after each included; one more entry: the whole list's).
    std::vector<float> _tops;
    std::vector<float> _before;
    // Keys of the items whose objects switched themselves off.
    std::set<size_t> _hidden;
    Window _window {};
    size_t KeyOf(size_t item) const { return _source.key ? _source.key(item) : item; }
    // The built objects by the key of what they show, and every key's item.
    std::map<size_t, Object*> _bound;
    std::map<size_t, size_t> _items;
    // Keys of the items out of the window built on request, oldest first.
    std::vector<size_t> _realized;
    // The items the source keeps built.
    std::vector<size_t> _kept;
    std::map<int, std::vector<Object*>> _pools;
    std::map<const Object*, int> _kinds;
    std::map<int, float> _heights;
    // What each pooled object showed last.
    std::map<const Object*, size_t> _lastKey;
    // Switched on while an object stands out of the window, where the layout group must leave it.
    std::map<const Object*, class LayoutElement*> _outOfLayout;
    Object* _above { nullptr };
    Object* _below { nullptr };
    size_t _made { 0 };
    bool _applying { false };
};

} // namespace wp
