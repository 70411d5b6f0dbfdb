#pragma once
#include "app/record/RecordData.h"

#include <optional>
#include <string>
#include <vector>

// The album's list of clips, oldest first, as it is stored: {"Records":[{"Name":…,"Path":…},…]}.
class RecordContainer {
public:
    std::vector<RecordData> Records;

    // Compact JSON; text that is not valid UTF-8 is written with replacement characters.
    std::string ToJson() const;
    // Nothing when the text is not a container (empty text included). Entries that are not
    // objects are skipped; a missing "Records" is an empty list.
    static std::optional<RecordContainer> FromJson(const std::string& text);
};
