#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wp {

class Object;
class Runtime;

// The stored view templates, by resource path ("Prefabs/" + the view's full class name, e.g.
// "Prefabs/MusicPlayerSpace.MusicPlayerScreen"). A template is the factory that builds the
// view's object hierarchy under a parent and returns its root. One registry per runtime
// (a runtime service).
class ViewTemplates {
public:
    using Factory = std::function<Object*(Object* parent)>;
    static constexpr const char* kRootPath = "Prefabs/";

    // The runtime's registry, created on first use.
    static ViewTemplates& Of(Runtime& runtime);

    // Replaces an earlier template at the same path.
    void Register(const std::string& path, Factory factory);
    bool Has(const std::string& path) const { return _factories.count(path) > 0; }
    // Null when nothing is stored at the path.
    const Factory* Find(const std::string& path) const;
    std::vector<std::string> Paths() const;

private:
    std::map<std::string, Factory> _factories;
};

} // namespace wp
