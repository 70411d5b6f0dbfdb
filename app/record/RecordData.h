#pragma once
#include <nlohmann/json.hpp>
#include <string>

// One saved clip: the name the user gave it and the full path of its MP4 file.
class RecordData {
public:
    std::string Name;
    std::string Path;

    bool operator==(const RecordData&) const = default;
};

// {"Name":N,"Path":P}, in that order.
void to_json(nlohmann::ordered_json& j, const RecordData& record);
// Members that are missing or not strings stay empty.
void from_json(const nlohmann::json& j, RecordData& record);
