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
        std::string raw = status == 0 && d ? d : typeid(T).name();
        std::free(d);
        std::string s;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == ':' && i + 1 < raw.size() && raw[i + 1] == ':') {
                s += '.';
                ++i;
            } else {
                s += raw[i];
            }
        }
        return s;
    }();
    return name;
}

} // namespace wp
