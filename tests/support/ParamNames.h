#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace wp::test {

// Names each case of a parameterised test after its parameter as PrintTo prints it, so a failing
// case reads "Cases/Refuses.Refused/TrailingBlanks" instead of ".../3", with
// "GetParam() = TrailingBlanks" instead of the parameter's raw bytes. Characters a test name
// cannot hold become '_'.
struct PrintedName {
    template <class T>
    std::string operator()(const testing::TestParamInfo<T>& info) const
    {
        std::string name = testing::PrintToString(info.param);
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name.empty() ? std::to_string(info.index) : name;
    }
};

} // namespace wp::test
