#pragma once
#include <string>
#include <string_view>

namespace wp {

class Object;
class Runtime;

// Automation paths: object names separated by '/'. Each segment matches a direct child; a
// segment after "//" matches any descendant. A path that starts with "//" searches the whole
// tree, otherwise its first segment names a root object. The first match in depth-first child
// order wins; when a later segment finds nothing under one match, the next match is tried.
class ObjectPath {
public:
    // Null when nothing matches (or the path is empty).
    static Object* Resolve(Runtime& runtime, std::string_view path);
};

} // namespace wp
