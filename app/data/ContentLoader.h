#pragma once
#include "app/data/LoadedContent.h"

#include <filesystem>
#include <string>
#include <vector>

class ContentReader;
class ContentRecord;

// What loading a content folder gave: the records, or the problems that make it unusable.
struct ContentLoadResult {
    LoadedContent content {};
    std::vector<std::string> errors {};

    bool Ok() const { return errors.empty(); }
    // Every problem, one per line.
    std::string Error() const;
};

// Loads the content tables of a content folder into configuration records, checking each field:
// tables/CallVideoConfigSO.json, ChatDataConfigSO.json (and the chat lines tables its characters
// name), ZezIzaVideoConfigSO.json, LanguageConfigSO.json and AudioClipConfig.json. Pictures must
// be in pictures/, sounds in sounds/, shipped clips in videos/; clip names must be plain file
// names. Any problem fails the load: the app must not start on bad content.
class ContentLoader {
public:
    static ContentLoadResult Load(const std::filesystem::path& contentDir);

private:
    static void ReadCalls(ContentReader& reader, LoadedContent& content);
    static void ReadChatCharacters(ContentReader& reader, LoadedContent& content);
    static std::shared_ptr<ChatConfigSO> ReadChatLines(ContentReader& reader, LoadedContent& content,
        const std::string& fileName);
    static void ReadFeed(ContentReader& reader, LoadedContent& content);
    static void ReadLanguages(ContentReader& reader, LoadedContent& content);
    static void ReadSoundBoard(ContentReader& reader, LoadedContent& content);
    static void ReadNotifications(ContentReader& reader, LoadedContent& content);
};
