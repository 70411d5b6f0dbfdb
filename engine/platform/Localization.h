#pragma once
#include "engine/core/Expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wp {

// The localisation table: key -> text per language, with the texts of every language shipped with
// the app (content/localization.json: {"close": {"English": "Close", "Vietnamese": "Đóng"}, ...}).
// One language is current; views translate keys into it and follow changes through the
// language-changed event.
class Localization {
public:
    using ListenerId = uint64_t;

    // Replaces the table. Entries that are not an object of texts are left out, each with an error
    // line naming its key; an error only when the table itself is not an object.
    // The current language stays when the new table has it, else becomes the table's first.
    Expected<void> Load(const nlohmann::ordered_json& table);
    // The same from a JSON file; an error when it is missing or not JSON.
    Expected<void> LoadFile(const std::filesystem::path& file);

    // In the order they first appear in the table.
    const std::vector<std::string>& Languages() const { return _languages; }
    bool HasLanguage(const std::string& language) const;
    // Empty until a table with at least one language is loaded.
    const std::string& CurrentLanguage() const { return _current; }
    // Changes the current language and runs the language-changed listeners when it is a language
    // of the table and not already current. An unknown language is refused with a warning.
    bool SetCurrentLanguage(const std::string& language);

    bool HasKey(const std::string& key) const { return _texts.count(key) > 0; }
    // The key's text in the current language; else in the table's first language; else the key
    // itself (so a missing text shows up as its key rather than as nothing). Each missing text is
    // logged once.
    std::string Translate(const std::string& key) const;

    // Listeners run in the order they subscribed; subscribing or unsubscribing while they run
    // takes effect from the next change.
    ListenerId SubscribeLanguageChanged(std::function<void()> listener);
    void UnsubscribeLanguageChanged(ListenerId id);
    size_t ListenerCount() const { return _listeners.size(); }

private:
    std::map<std::string, std::map<std::string, std::string>> _texts;
    std::vector<std::string> _languages;
    std::string _current;
    std::vector<std::pair<ListenerId, std::function<void()>>> _listeners;
    ListenerId _nextId { 0 };
    mutable std::set<std::pair<std::string, std::string>> _reportedMissing;
};

} // namespace wp
