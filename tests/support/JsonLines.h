#pragma once
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace wp::test {

// Every line of a JSON-lines file, parsed; a missing file gives none.
inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

} // namespace wp::test
