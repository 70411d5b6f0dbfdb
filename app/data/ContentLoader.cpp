/*
 * Reads the content folder's JSON tables into shared config objects and checks them on the way.
 * Load runs one reader function per table over a common ContentReader, which gathers the problems,
 * so one run can report faults from several files. The functions fill a common LoadedContent, and
 * chat characters are checked against the callers read before them. A result that is not Ok is
 * handed back without content, so callers never see a half-valid set.
 */
#include "app/data/ContentLoader.h"

#include "app/data/ContentReader.h"
#include "app/data/ContentRecord.h"

#include <fmt/format.h>
#include <map>

using Need = ContentRecord::Need;
using FileKind = ContentRecord::FileKind;

namespace {

// Index values of a list must be unique; in lists that are navigated by position they must also
// be the position.
class IndexCheck {
public:
    // Unique lets 0, 5, 9 pass; Position accepts only 0, 1, 2 for the same three records.
    enum class Rule { Unique, Position };

    // Only the pointer is kept, so field must outlive the check; the callers pass string literals.
    IndexCheck(const char* field, Rule rule) : _field(field), _rule(rule) { }

    // Reports at most one problem per record, duplicates first: for the values 0, 0 under
    // Position, the second record is called a duplicate and not also misplaced.
    void Add(ContentRecord& record, size_t position, int index)
    {
        // emplace leaves an existing entry alone, so a third use of a value still names the
        // position of the first.
        auto [it, fresh] = _seen.emplace(index, position);
        if (!fresh)
            record.Error(_field, fmt::format("duplicate {} {} (already used at position {})", _field, index, it->second));
        else if (_rule == Rule::Position && index != static_cast<int>(position))
            record.Error(_field, fmt::format("{} {} must equal the record's position {}", _field, index, position));
    }

    bool Has(int index) const { return _seen.count(index) > 0; }

private:
    const char* _field;
    Rule _rule;
    // Index value to the position of the first record that used it.
    std::map<int, size_t> _seen;
};

// Serves DataList and the authoring groups alike, so the Index rule is left to the caller: it
// applies to DataList only.
CallVideoConfigItem ReadCall(ContentRecord& r)
{
    CallVideoConfigItem item;
    r.Int("Index", item.Index);
    r.Text("Name", item.Name);
    r.File("Avatar", item.Avatar, FileKind::Picture);
    r.File("CallBG", item.CallBG, FileKind::Picture);
    r.Bool("IsLock", item.IsLock);
    r.Text("CurrentClipName", item.CurrentClipName, Need::Optional);
    r.Bool("IsDownloaded", item.IsDownloaded);
    // The empty check depends on Files returning true, so a list it rejects is not also reported
    // as empty.
    if (r.Files("ClipName", item.ClipName, FileKind::Clip, Need::Required) && item.ClipName.empty())
        r.Error("ClipName", "a caller needs at least one clip");
    return item;
}

} // namespace

// Collects the tables that were loaded; one that is null, such as Notifications when its file is
// absent, is left out. Chat line tables are not listed here but are reached through their
// characters.
std::vector<std::shared_ptr<GameConfig>> LoadedContent::Configs() const
{
    std::vector<std::shared_ptr<GameConfig>> configs;
    // Each c is a copy of the pointer, so moving it into configs leaves the member as it was.
    for (std::shared_ptr<GameConfig> c : std::initializer_list<std::shared_ptr<GameConfig>> {
             Calls, ChatCharacters, Feed, Languages, SoundBoard, Notifications })
        if (c)
            configs.push_back(std::move(c));
    return configs;
}

// Joins the messages with line breaks between them and none at the end; no errors give an empty
// text.
std::string ContentLoadResult::Error() const
{
    std::string text;
    for (auto& e : errors) {
        if (!text.empty())
            text += '\n';
        text += e;
    }
    return text;
}

ContentLoadResult ContentLoader::Load(const std::filesystem::path& contentDir)
{
    ContentReader reader(contentDir);
    ContentLoadResult result;
    // Callers come first because ReadChatCharacters looks up each CallIndex among them. If their
    // table cannot be read, content.Calls stays null and each CallIndex other than -1 is reported
    // as well.
    ReadCalls(reader, result.content);
    ReadChatCharacters(reader, result.content);
    ReadFeed(reader, result.content);
    ReadLanguages(reader, result.content);
    ReadSoundBoard(reader, result.content);
    ReadNotifications(reader, result.content);
    result.errors = reader.Errors();
    // The readers store tables even when records in them had errors, so this is where such content
    // is dropped.
    if (!result.Ok())
        result.content = {};
    return result;
}

void ContentLoader::ReadCalls(ContentReader& reader, LoadedContent& content)
{
    const std::string file = "CallVideoConfigSO.json";
    auto json = reader.ReadTable(file);
    if (!json)
        return;
    auto table = std::make_shared<CallVideoConfigSO>();
    ContentRecord r(reader, *json, reader.TablePath(file));
    IndexCheck indices("Index", IndexCheck::Rule::Position);
    // A record with errors is still appended, so the list keeps one entry per record read.
    r.List("DataList", Need::Required, [&](ContentRecord& item, size_t i) {
        table->DataList.push_back(ReadCall(item));
        // Without this test a record lacking Index would be checked with the default 0: after a
        // valid first record, it would also be called a duplicate of position 0.
        if (item.Has("Index"))
            indices.Add(item, i, table->DataList.back().Index);
    });
    const std::pair<const char*, std::vector<CallVideoConfigItem>*> groups[] = {
        { "WoodknockerGameDataList", &table->WoodknockerGameDataList },
        { "RatDataList", &table->RatDataList },
        { "QuillonDataList", &table->QuillonDataList },
        { "ZembleDataList", &table->ZembleDataList },
    };
    // The groups may be absent, and their Index values go unchecked because GetFullData assigns
    // new ones when it builds DataList.
    for (auto& [name, list] : groups)
        r.List(name, Need::Optional, [&, list = list](ContentRecord& item, size_t) { list->push_back(ReadCall(item)); });
    r.Finish();
    content.Calls = table;
}

void ContentLoader::ReadChatCharacters(ContentReader& reader, LoadedContent& content)
{
    const std::string file = "ChatDataConfigSO.json";
    auto json = reader.ReadTable(file);
    if (!json)
        return;
    auto table = std::make_shared<ChatDataConfigSO>();
    ContentRecord r(reader, *json, reader.TablePath(file));
    // Shared by DataList and the groups, so CallIndex and the line table are checked for group
    // entries too.
    auto readItem = [&](ContentRecord& item) {
        ChatDataConfigItem c;
        item.Int("Index", c.Index);
        // -1 stands for no call and passes; a value such as 2 needs a caller whose Index is 2 in
        // the table read earlier.
        if (item.Int("CallIndex", c.CallIndex, Need::Optional) && c.CallIndex != -1
            && !(content.Calls && content.Calls->GetData(c.CallIndex)))
            item.Error("CallIndex", fmt::format("{} is neither -1 nor the Index of a caller in CallVideoConfigSO.json", c.CallIndex));
        item.Text("CharacterName", c.CharacterName);
        item.File("Avatar", c.Avatar, FileKind::Picture);
        std::string lines;
        if (item.Text("ChatConfig", lines)) {
            // Only a plain file name is passed on to be opened. In the other case ChatConfig stays
            // null, and the error makes Load discard the content.
            if (!ContentReader::IsPlainFileName(lines))
                item.Error("ChatConfig", fmt::format("\"{}\" is not a plain file name of a table in tables/", lines));
            else
                c.ChatConfig = ReadChatLines(reader, content, lines);
        }
        return c;
    };
    IndexCheck indices("Index", IndexCheck::Rule::Position);
    r.List("DataList", Need::Required, [&](ContentRecord& item, size_t i) {
        table->DataList.push_back(readItem(item));
        if (item.Has("Index"))
            indices.Add(item, i, table->DataList.back().Index);
    });
    const std::pair<const char*, std::vector<ChatDataConfigItem>*> groups[] = {
        { "WoodknockerDatList", &table->WoodknockerDatList },
        { "RatDataList", &table->RatDataList },
        { "QuillonDataList", &table->QuillonDataList },
        { "ZembleDataList", &table->ZembleDataList },
    };
    for (auto& [name, list] : groups)
        r.List(name, Need::Optional, [&, list = list](ContentRecord& item, size_t) { list->push_back(readItem(item)); });
    r.Finish();
    content.ChatCharacters = table;
}

// Reads each line table once per load: characters naming the same file share one ChatConfigSO, so
// a change made through one shows in the others. The result is never null; an unreadable file
// gives an empty table.
std::shared_ptr<ChatConfigSO> ContentLoader::ReadChatLines(ContentReader& reader, LoadedContent& content,
    const std::string& fileName)
{
    if (auto it = content.ChatLines.find(fileName); it != content.ChatLines.end())
        return it->second;
    auto table = std::make_shared<ChatConfigSO>();
    // Remembered even when unreadable, so that a broken file is reported once.
    content.ChatLines[fileName] = table;
    auto json = reader.ReadTable(fileName);
    if (!json)
        return table;
    ContentRecord r(reader, *json, reader.TablePath(fileName));
    r.Text("_sheetId", table->_sheetId, Need::Optional);
    r.Text("_gridId", table->_gridId, Need::Optional);
    r.Text("_tsvCachePath", table->_tsvCachePath, Need::Optional);
    r.Text("_jsonCachePath", table->_jsonCachePath, Need::Optional);
    // Line pairs are found by Index and not by position, so gaps and any order are allowed as long
    // as no value repeats.
    IndexCheck indices("Index", IndexCheck::Rule::Unique);
    r.List("_datas", Need::Required, [&](ContentRecord& item, size_t i) {
        ChatConfigItem line;
        // The check runs only when Int returns true, so a failed read does not enter the default 0
        // as a used value.
        if (item.Int("Index", line.Index))
            indices.Add(item, i, line.Index);
        item.Text("EN_S", line.EN_S, Need::Optional);
        item.Text("EN_R", line.EN_R, Need::Optional);
        item.Text("VN_S", line.VN_S, Need::Optional);
        item.Text("VN_R", line.VN_R, Need::Optional);
        table->_datas.push_back(std::move(line));
    });
    // Says "empty" only for a real array without entries. Has must come first, since at() throws
    // for a missing key.
    if (r.Has("_datas") && json->at("_datas").is_array() && table->_datas.empty())
        r.Error("_datas", "a chat character needs at least one line pair");
    r.Finish();
    return table;
}

void ContentLoader::ReadFeed(ContentReader& reader, LoadedContent& content)
{
    const std::string file = "ZezIzaVideoConfigSO.json";
    auto json = reader.ReadTable(file);
    if (!json)
        return;
    auto table = std::make_shared<ZezIzaVideoConfigSO>();
    ContentRecord r(reader, *json, reader.TablePath(file));
    // Feed entries must be numbered 0, 1, 2 and so on in file order.
    IndexCheck indices("Index", IndexCheck::Rule::Position);
    r.List("DataList", Need::Required, [&](ContentRecord& item, size_t i) {
        ZezIzaVideoConfigItem v;
        if (item.Int("Index", v.Index))
            indices.Add(item, i, v.Index);
        item.File("Thumbnail", v.Thumbnail, FileKind::Picture);
        item.Bool("IsLock", v.IsLock);
        item.File("Name", v.Name, FileKind::Clip);
        // Name and LocalClip are checked as different kinds of file, and only LocalClip may be
        // left out.
        item.File("LocalClip", v.LocalClip, FileKind::ShippedClip, Need::Optional);
        table->DataList.push_back(std::move(v));
    });
    r.Finish();
    content.Feed = table;
}

void ContentLoader::ReadLanguages(ContentReader& reader, LoadedContent& content)
{
    const std::string file = "LanguageConfigSO.json";
    auto json = reader.ReadTable(file);
    if (!json)
        return;
    auto table = std::make_shared<LanguageConfigSO>();
    ContentRecord r(reader, *json, reader.TablePath(file));
    // Languages need distinct Index values, but these do not have to follow the list order.
    IndexCheck indices("Index", IndexCheck::Rule::Unique);
    r.List("DataList", Need::Required, [&](ContentRecord& item, size_t i) {
        LanguageConfigItem l;
        if (item.Int("Index", l.Index))
            indices.Add(item, i, l.Index);
        item.File("Icon", l.Icon, FileKind::Picture);
        item.Text("Language", l.Language);
        // The last argument is the list of accepted values as text, so it has to be kept in step
        // with ParseLanguageEnum when a language is added.
        item.Enum("Type", l.Type, ParseLanguageEnum, "\"English\", \"Vietnamese\"");
        table->DataList.push_back(std::move(l));
    });
    r.Finish();
    content.Languages = table;
}

void ContentLoader::ReadSoundBoard(ContentReader& reader, LoadedContent& content)
{
    const std::string file = "AudioClipConfig.json";
    auto json = reader.ReadTable(file);
    if (!json)
        return;
    auto table = std::make_shared<AudioClipConfig>();
    ContentRecord r(reader, *json, reader.TablePath(file));
    // The same numbering AudioClipConfig::SetIndex produces, so a table renumbered by it passes.
    IndexCheck ids("Id", IndexCheck::Rule::Position);
    bool anyFree = false;
    r.List("_contents", Need::Required, [&](ContentRecord& item, size_t i) {
        AudioClipContent c;
        item.Text("Name", c.Name);
        item.Bool("IsUnlocked", c.IsUnlocked);
        if (item.Int("Id", c.Id))
            ids.Add(item, i, c.Id);
        item.File("Clip", c.Clip, FileKind::Sound);
        item.File("Icon", c.Icon, FileKind::Picture);
        // Gathered over the whole list, so the rule is judged once after the last entry and
        // reported against the list, not a record.
        anyFree = anyFree || c.IsUnlocked;
        // _contents is private; ContentLoader can fill it because AudioClipConfig names it a
        // friend.
        table->_contents.push_back(std::move(c));
    });
    // Stepping to the next or previous free entry would never end.
    if (r.Has("_contents") && json->at("_contents").is_array() && !anyFree)
        r.Error("_contents", "at least one entry must have \"IsUnlocked\": true");
    // Both authoring lists are checked as file names only; they are not compared with the entries
    // above.
    r.Files("audioClips", table->audioClips, FileKind::Sound);
    r.Files("sprites", table->sprites, FileKind::Picture);
    r.Finish();
    content.SoundBoard = table;
}

void ContentLoader::ReadNotifications(ContentReader& reader, LoadedContent& content)
{
    const std::string file = "NotificationConfig.json";
    // This table may be absent: asking first leaves Notifications null without calling ReadTable,
    // and Configs then skips it.
    if (!reader.HasTable(file))
        return;
    auto json = reader.ReadTable(file);
    if (!json)
        return;
    auto table = std::make_shared<NotificationConfig>();
    ContentRecord r(reader, *json, reader.TablePath(file));
    r.List("dataList", Need::Required, [&](ContentRecord& item, size_t) {
        NotiData d;
        item.Text("channelID", d.channelID);
        item.Text("channelName", d.channelName);
        item.Text("channelDes", d.channelDes, Need::Optional);
        item.Bool("canShowBadge", d.canShowBadge);
        item.Bool("canBypassDnd", d.canBypassDnd);
        item.Bool("enableLights", d.enableLights);
        item.Bool("enableVibration", d.enableVibration);
        // The key is named to the record, but no value is stored in d.
        item.Accept("virationPattern");
        item.Int("explicitID", d.explicitID, Need::Optional);
        item.Text("title", d.title, Need::Optional);
        item.Text("content", d.content, Need::Optional);
        item.Text("group", d.group, Need::Optional);
        item.Text("smallIconName", d.smallIconName, Need::Optional);
        item.Text("largeIconName", d.largeIconName, Need::Optional);
        item.Enum("notiType", d.notiType, ParseNotiType, "a reminder kind such as \"DAILY_12_AM\"");
        table->dataList.push_back(std::move(d));
    });
    r.Finish();
    content.Notifications = table;
}
