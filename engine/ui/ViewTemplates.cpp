/*
 * Stores view factories by path in one registry per runtime, which the first call of Of creates
 * and hands to the runtime's services.
 */
#include "engine/ui/ViewTemplates.h"

#include "engine/core/Runtime.h"

namespace wp {

ViewTemplates& ViewTemplates::Of(Runtime& runtime)
{
    if (auto* existing = runtime.GetServices().Find<ViewTemplates>())
        return *existing;
    auto created = std::make_shared<ViewTemplates>();
    runtime.GetServices().Provide<ViewTemplates>(created);
    return *created;
}

void ViewTemplates::Register(const std::string& path, Factory factory) { _factories[path] = std::move(factory); }

const ViewTemplates::Factory* ViewTemplates::Find(const std::string& path) const
{
    // The pointer refers into the map, so registering the same path again changes the factory
    // behind it.
    auto it = _factories.find(path);
    return it == _factories.end() ? nullptr : &it->second;
}

std::vector<std::string> ViewTemplates::Paths() const
{
    std::vector<std::string> out;
    for (auto& [path, f] : _factories)
        out.push_back(path);
    return out;
}

} // namespace wp
