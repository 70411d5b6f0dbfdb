#include "app/data/GameData.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

bool GameData::HasData()
{
    return _isStored && _isStored(GetName());
}

wp::Routine GameData::ProcessData()
{
    co_await wp::NextFrame();
}

std::string GameData::GetName() const
{
    int status = 0;
    // typeid on *this yields the derived class, so a record app::Foo gets the key "app.Foo".
    const char* mangled = typeid(*this).name();
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : mangled;
    std::free(d);
    for (size_t p; (p = s.find("::")) != std::string::npos;)
        s.replace(p, 2, ".");
    return s;
}
