/*
 * Turns one chat exchange from a spreadsheet record into an item, writes it back as JSON and picks
 * the line to show. FromSheet expects text in every column, while to_json writes Index as a
 * number, so the two forms are not interchangeable.
 */
#include "app/data/ChatConfigItem.h"

#include <charconv>

// The reference points into this item and is valid only as long as the item is.
const std::string& ChatConfigItem::GetLocalize(LanguageEnum type, bool isSend) const
{
    if (type == LanguageEnum::Vietnamese)
        return isSend ? VN_S : VN_R;
    return isSend ? EN_S : EN_R;
}

std::optional<ChatConfigItem> ChatConfigItem::FromSheet(const nlohmann::ordered_json& record, std::string& error)
{
    ChatConfigItem item;
    if (!record.is_object()) {
        error = "a record is not an object";
        return std::nullopt;
    }
    // Columns may come in any order; unknown names and values that are not text are passed over,
    // and a column that is absent leaves its field at the default.
    for (auto& [name, value] : record.items()) {
        if (!value.is_string())
            continue;
        const auto& text = value.get_ref<const std::string&>();
        if (name == "Index") {
            const char* end = text.data() + text.size();
            auto [p, ec] = std::from_chars(text.data(), end, item.Index);
            // The whole text must be the number: "12" gives 12, while "", "12a", " 12" and a value
            // too large for int are refused.
            if (ec != std::errc() || p != end) {
                error = "column \"Index\" holds \"" + text + "\", which is not a whole number";
                return std::nullopt;
            }
        } else if (name == "EN_S")
            item.EN_S = text;
        else if (name == "EN_R")
            item.EN_R = text;
        else if (name == "VN_S")
            item.VN_S = text;
        else if (name == "VN_R")
            item.VN_R = text;
    }
    return item;
}

void to_json(nlohmann::ordered_json& j, const ChatConfigItem& item)
{
    // ordered_json keeps insertion order, so the keys are written in the order of these
    // assignments.
    j = nlohmann::ordered_json::object();
    j["Index"] = item.Index;
    j["EN_S"] = item.EN_S;
    j["EN_R"] = item.EN_R;
    j["VN_S"] = item.VN_S;
    j["VN_R"] = item.VN_R;
}
