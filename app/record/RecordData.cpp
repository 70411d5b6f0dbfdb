/*
 * Turns a clip record into a JSON object and back, leaving a field at its earlier value when its
 * member is absent or not text.
 */
#include "app/record/RecordData.h"

void to_json(nlohmann::ordered_json& j, const RecordData& record)
{
    j = nlohmann::ordered_json::object();
    j["Name"] = record.Name;
    j["Path"] = record.Path;
}

void from_json(const nlohmann::json& j, RecordData& record)
{
    if (!j.is_object())
        return;
    if (auto it = j.find("Name"); it != j.end() && it->is_string())
        record.Name = it->get<std::string>();
    if (auto it = j.find("Path"); it != j.end() && it->is_string())
        record.Path = it->get<std::string>();
}
