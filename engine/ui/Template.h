#pragma once
#include <functional>
#include <string>

namespace wp {

class Object;
class Runtime;

// A reusable piece of UI (a list row, a chat bubble): a factory that builds the object
// hierarchy under a parent. Build() makes the template's own object, named as the template;
// Clone() makes a copy named "N (k)", k counting this template's clones from 0 in creation
// order. Creation steps of the new components run once the whole copy exists, under its parent.
class Template {
public:
    using Factory = std::function<Object*(Object* parent)>;

    Template() = default;
    Template(std::string name, Factory factory) : _name(std::move(name)), _factory(std::move(factory)) { }

    const std::string& Name() const { return _name; }
    explicit operator bool() const { return static_cast<bool>(_factory); }

    Object* Build(Runtime& runtime, Object* parent) const;
    Object* Clone(Runtime& runtime, Object* parent);
    int CloneCount() const { return _clones; }

private:
    std::string _name;
    Factory _factory;
    int _clones { 0 };
};

} // namespace wp
