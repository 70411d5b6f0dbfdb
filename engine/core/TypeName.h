#pragma once
#include <cxxabi.h>
#include <cstdlib>
#include <string>
#include <typeinfo>

namespace wp {

// The full name of a type with its namespace, written with dots ("MusicPlayerSpace.MusicPlayerScreen"),
// the form view names and log lines use.
template <typename T>
const std::string& TypeName()
{
    static const std::string name = [] {
        int status = 0;
        char* d = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string s = status == 0 && d ? d : typeid(T).name();
        std::free(d);
        for (size_t p; (p = s.find("::")) != std::string::npos;)
            s.replace(p, 2, ".");
        return s;
    }();
    return name;
}

} // namespace wp
