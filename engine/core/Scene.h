#pragma once
#include <memory>
#include <string>
#include <vector>

namespace wp {

class Object;

// A loaded scene: a name and its root objects.
class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) { }
    const std::string& Name() const { return _name; }
    const std::vector<std::shared_ptr<Object>>& Roots() const { return _roots; }

private:
    friend class Object;
    friend class Runtime;
    std::string _name;
    std::vector<std::shared_ptr<Object>> _roots;
};

// A background scene load. With allowSceneActivation false, progress stops at 0.9 and the scene
// waits; setting it true lets the runtime switch to the scene on the next frame.
struct AsyncOperation {
    float progress { 0 };
    bool isDone { false };
    bool allowSceneActivation { true };
};

} // namespace wp
