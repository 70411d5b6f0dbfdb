/*
 * Holds texts by key and language and looks them up for the current language. Load replaces the
 * whole table; LoadFile reads and parses a file and passes it to Load. The first language met in
 * the table is the fallback for Translate, and becomes current when the table lacks the present
 * one. SetCurrentLanguage calls the listeners after a switch; Load does not call them.
 */
#include "engine/platform/Localization.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <algorithm>

namespace wp {

Expected<void> Localization::Load(const nlohmann::ordered_json& table)
{
    // A refused table leaves the texts loaded before in place.
    if (!table.is_object())
        return Unexpected("the localisation table is not a JSON object");
    std::map<std::string, std::map<std::string, std::string>> texts;
    std::vector<std::string> languages;
    for (auto& [key, entry] : table.items()) {
        if (!entry.is_object()) {
            Log::Error("Localisation key \"{}\" is not an object of texts; left out.", key);
            continue;
        }
        auto& row = texts[key];
        for (auto& [language, text] : entry.items()) {
            if (!text.is_string()) {
                Log::Error("Localisation key \"{}\" has no text for {}; left out.", key, language);
                continue;
            }
            row[language] = text.get<std::string>();
            // Keeps the order of first appearance: a first key with en and de and a second with fr
            // give en, de, fr, so en is the fallback.
            if (std::find(languages.begin(), languages.end(), language) == languages.end())
                languages.push_back(language);
        }
    }
    _texts = std::move(texts);
    _languages = std::move(languages);
    _reportedMissing.clear();
    if (!HasLanguage(_current))
        _current = _languages.empty() ? std::string {} : _languages.front();
    return {};
}

Expected<void> Localization::LoadFile(const std::filesystem::path& file)
{
    auto text = FileStore::Read(file);
    if (!text)
        return Unexpected("cannot read " + file.string());
    // With exceptions off, bad JSON comes back as a discarded value.
    auto table = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (table.is_discarded())
        return Unexpected(file.string() + " is not JSON");
    if (auto loaded = Load(table); !loaded)
        return Unexpected(file.string() + ": " + loaded.error());
    return {};
}

bool Localization::HasLanguage(const std::string& language) const
{
    return std::find(_languages.begin(), _languages.end(), language) != _languages.end();
}

bool Localization::SetCurrentLanguage(const std::string& language)
{
    if (!HasLanguage(language)) {
        Log::Warning("Unknown language \"{}\"; the language stays {}.", language, _current);
        return false;
    }
    if (language == _current)
        return true;
    _current = language;
    // A copy is walked because a listener may subscribe or unsubscribe, which would change
    // _listeners under the loop; such changes count from the next switch.
    auto snapshot = _listeners;
    for (auto& [id, listener] : snapshot)
        if (listener)
            listener();
    return true;
}

std::string Localization::Translate(const std::string& key) const
{
    auto row = _texts.find(key);
    if (row != _texts.end()) {
        if (auto it = row->second.find(_current); it != row->second.end())
            return it->second;
    }
    // insert reports true only for a new pair, so a missing text is logged once per key and
    // language until the next Load.
    if (_reportedMissing.insert({ key, _current }).second)
        Log::Warning("No {} text for the localisation key \"{}\".", _current, key);
    // With languages en and de and de current, a key that has only an English text gives that
    // text; a key with neither gives the key itself.
    if (row != _texts.end() && !_languages.empty()) {
        if (auto it = row->second.find(_languages.front()); it != row->second.end())
            return it->second;
    }
    return key;
}

Localization::ListenerId Localization::SubscribeLanguageChanged(std::function<void()> listener)
{
    // Ids count up and are not reused, so unsubscribing a stale one removes nothing.
    const ListenerId id = ++_nextId;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void Localization::UnsubscribeLanguageChanged(ListenerId id)
{
    std::erase_if(_listeners, [id](auto& entry) { return entry.first == id; });
}

} // namespace wp
