/*
 * Finds an object by a slash-separated path in two stages. Resolve first cuts the path into steps,
 * each a name plus a flag for whether it may lie at any depth, then Match walks the live roots of
 * the loaded scenes against them. Match, TryCandidate and SearchDepthFirst call each other
 * recursively, and a null result makes the caller go on to its next candidate, which is how
 * backtracking works.
 */
#include "engine/automation/ObjectPath.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <vector>

namespace wp {

namespace {
    struct Step {
        // A view into the caller's path text, so steps must not outlive the Resolve call.
        std::string_view name;
        bool anyDepth;
    };

    using Level = std::vector<Object*>;

    // Destroyed objects are left out here, which also hides whatever hangs below them. The
    // pointers are borrowed from the tree.
    Level ChildrenOf(const Object& o)
    {
        Level out;
        for (auto& c : o.Children())
            if (!c->IsDestroyed())
                out.push_back(c.get());
        return out;
    }

    Object* Match(const Level& level, const std::vector<Step>& steps, size_t k);

    // Tests one object against step k, then matches the remaining steps among its children. k must
    // be below steps.size().
    Object* TryCandidate(Object* c, const std::vector<Step>& steps, size_t k)
    {
        if (c->Name() != steps[k].name)
            return nullptr;
        if (k + 1 == steps.size())
            return c;
        return Match(ChildrenOf(*c), steps, k + 1);
    }

    // Tries an object before its descendants and keeps the same k on the way down, since the step
    // has not been used up yet.
    Object* SearchDepthFirst(const Level& level, const std::vector<Step>& steps, size_t k)
    {
        for (Object* c : level) {
            if (Object* r = TryCandidate(c, steps, k))
                return r;
            if (Object* r = SearchDepthFirst(ChildrenOf(*c), steps, k))
                return r;
        }
        return nullptr;
    }

    Object* Match(const Level& level, const std::vector<Step>& steps, size_t k)
    {
        if (steps[k].anyDepth)
            return SearchDepthFirst(level, steps, k);
        for (Object* c : level)
            if (Object* r = TryCandidate(c, steps, k))
                return r;
        return nullptr;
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
    // The bound includes path.size() so that a trailing slash yields one last empty part, which
    // adds no step. "/a//b" gives a as a direct step, an empty part that sets the flag, then b at
    // any depth.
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
    if (steps.empty())
        return nullptr;
    Level roots;
    for (Scene* s : runtime.LoadedScenes())
        for (auto& r : s->Roots())
            if (!r->IsDestroyed())
                roots.push_back(r.get());
    return Match(roots, steps, 0);
}

} // namespace wp
