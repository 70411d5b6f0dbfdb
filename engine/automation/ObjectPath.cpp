/*
 * Finds an object by its path in two stages: the text is split into steps, then the steps are
 * matched against the live object tree with backtracking. Matching a step and searching for the
 * next one call each other, and a null result sends the search on to the next candidate. A search
 * is not purely a read, since it may make a recycled list build the row a step names.
 */
#include "engine/automation/ObjectPath.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/RecycledList.h"

#include <vector>

namespace wp {

namespace {
    struct Step {
        // A view into the caller's path, so steps must not outlive that string.
        std::string_view name;
        bool anyDepth;
    };

    using Level = std::vector<Object*>;

    Level ChildrenOf(const Object& o)
    {
        // A snapshot of the children: a row built deeper in the search cannot disturb the loop
        // over this level. Destroyed objects that are still listed are left out.
        Level out;
        for (auto& c : o.Children())
            if (!c->IsDestroyed())
                out.push_back(c.get());
        return out;
    }

    Object* Match(const Object* parent, const Level& level, const std::vector<Step>& steps, size_t k);

    Object* TryCandidate(Object* c, const std::vector<Step>& steps, size_t k)
    {
        // Null means either a wrong name or no match for the remaining steps below this object;
        // callers treat both alike and try the next candidate. For "//Panel/Ok" with two Panels, a
        // first one without Ok is passed over for the second.
        if (c->Name() != steps[k].name)
            return nullptr;
        if (k + 1 == steps.size())
            return c;
        return Match(c, ChildrenOf(*c), steps, k + 1);
    }

    // A list that builds only the rows near its viewport builds the named one on request, where it
    // stands in the list, so a path finds a row out of view as it finds one in view.
    Object* TryUnbuiltRow(const Object* parent, const std::vector<Step>& steps, size_t k)
    {
        auto* list = parent ? parent->GetComponent<RecycledList>() : nullptr;
        Object* row = list ? list->RealizeNamed(steps[k].name) : nullptr;
        return row ? TryCandidate(row, steps, k) : nullptr;
    }

    Object* SearchDepthFirst(const Object* parent, const Level& level, const std::vector<Step>& steps, size_t k)
    {
        for (Object* c : level) {
            if (Object* r = TryCandidate(c, steps, k))
                return r;
            // The step index stays the same on the way down, because this step has not been
            // matched yet. A candidate's own subtree is searched before its next sibling.
            if (Object* r = SearchDepthFirst(c, ChildrenOf(*c), steps, k))
                return r;
        }
        return TryUnbuiltRow(parent, steps, k);
    }

    Object* Match(const Object* parent, const Level& level, const std::vector<Step>& steps, size_t k)
    {
        if (steps[k].anyDepth)
            return SearchDepthFirst(parent, level, steps, k);
        for (Object* c : level)
            if (Object* r = TryCandidate(c, steps, k))
                return r;
        return TryUnbuiltRow(parent, steps, k);
    }
}

Object* ObjectPath::Resolve(Runtime& runtime, std::string_view path)
{
    std::vector<Step> steps;
    bool anyDepth = false;
    size_t i = 0;
    if (path.starts_with("//")) {
        anyDepth = true;
        i = 2;
    } else if (path.starts_with("/")) {
        i = 1;
    }
    // For "a//b/c" the parts are "a", "", "b" and "c": the empty one sets the flag, "b" takes it
    // and clears it, and "c" must be a direct child of b. A trailing slash leaves the flag set
    // with no step to take it, so "a/" means the same as "a".
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        std::string_view part = path.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
        if (part.empty()) {
            anyDepth = true; // "a//b": b may be any descendant of a
        } else {
            steps.push_back({ part, anyDepth });
            anyDepth = false;
        }
        if (slash == std::string_view::npos)
            break;
        i = slash + 1;
    }
    // Match reads steps[0] unchecked, so paths such as "" and "/" have to stop here.
    if (steps.empty())
        return nullptr;
    Level roots;
    for (Scene* s : runtime.LoadedScenes())
        for (auto& r : s->Roots())
            if (!r->IsDestroyed())
                roots.push_back(r.get());
    return Match(nullptr, roots, steps, 0);
}

} // namespace wp
