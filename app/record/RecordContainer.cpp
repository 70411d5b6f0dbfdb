/*
 * Converts the album's clips to JSON text and back, keeping unreadable text apart from a valid but
 * empty list.
 */
#include "app/record/RecordContainer.h"

std::string RecordContainer::ToJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    auto& list = j["Records"] = nlohmann::ordered_json::array();
    for (const auto& r : Records)
        list.push_back(r);
    // The default error handler would throw on invalid UTF-8, for example in a clip's name.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<RecordContainer> RecordContainer::FromJson(const std::string& text)
{
    // With exceptions off, malformed text comes back as a discarded value.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    RecordContainer container;
    auto it = j.find("Records");
    if (it == j.end() || it->is_null())
        return container;
    if (!it->is_array())
        return std::nullopt;
    for (const auto& e : *it) {
        if (!e.is_object())
            continue;
        container.Records.push_back(e.get<RecordData>());
    }
    return container;
}
