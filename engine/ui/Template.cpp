/*
 * Runs a template's factory inside a construction bracket of the runtime and names the result,
 * with a running number for clones.
 */
#include "engine/ui/Template.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace wp {

namespace {
    // The name is set before the creation steps run, so they already see it.
    Object* BuildNamed(Runtime& runtime, const Template::Factory& factory, Object* parent, const std::string& name)
    {
        runtime.BeginConstruction();
        Object* o = nullptr;
        try {
            o = factory(parent);
            if (o)
                o->SetName(name);
        } catch (...) {
            // The bracket must close on failure too, or the runtime would stay in construction
            // after the exception.
            runtime.EndConstruction();
            throw;
        }
        runtime.EndConstruction();
        return o;
    }
}

Object* Template::Build(Runtime& runtime, Object* parent) const
{
    if (!_factory)
        return nullptr;
    return BuildNamed(runtime, _factory, parent, _name);
}

Object* Template::Clone(Runtime& runtime, Object* parent)
{
    if (!_factory)
        return nullptr;
    Object* o = BuildNamed(runtime, _factory, parent, _name + " (" + std::to_string(_clones) + ")");
    // Counted after success, so a factory that returns null or throws leaves the number for the
    // next clone.
    if (o)
        ++_clones;
    return o;
}

} // namespace wp
