/*
 * Checks how the user payload is saved, loaded, mended and erased in both save modes: Base64 text
 * under a preference key, or a file XORed with the device identifier. A test typically builds a
 * DataRun on a temporary folder, changes the payload through its user data, then reads the stored
 * form back on its own or starts another run on the same folder. Damaged or foreign payloads are
 * planted before the run starts, because loading happens while it is being built. Log marks are
 * likewise taken before the step whose messages are checked.
 */
#include "DataTestSupport.h"

#include "app/data/AudioClipConfig.h"
#include "app/data/Base64.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/data/ChatDataConfigSO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

using namespace datatest;

namespace {

// The stored form of the payload filled by FillPayload, as the serialiser must write it.
const std::string ExpectedJson = R"({"IsNoAd":false,"StartTimeString":"03/07/2026 14:05:09","IsVibrationOn":true,)"
                                 R"("IsMusicOn":false,"IsSoundOn":true,"IsDoneVideoCall":true,"IsZezIzaOpened":false,)"
                                 R"("IsDoneTutorialChat":true,"ChatHistory":[{"CharacterIndex":2,)"
                                 R"("LatestChatContent":["Hi","Ça va? \"yes\" \\o/"],"IsUser":[true,false],)"
                                 R"("LastSeen":false,"LastMessageTimeAsLong":"639084891090000000"}],)"
                                 R"("UnlockedVideo":[3],"UnlockedCallCharacter":[],"UnlockedMusicPlayers":[0,2],)"
                                 R"("LanguageType":1})";

// Sets just the fields that differ from a new user's; the others in ExpectedJson, such as the
// start time and the empty caller list, come from the defaults. A change here has to be matched
// there.
void FillPayload(UserSaveData& d)
{
    d.IsMusicOn = false;
    d.IsDoneVideoCall = true;
    d.IsDoneTutorialChat = true;
    ChatHistoryItem chat;
    chat.CharacterIndex = 2;
    chat.AddNewMessage("Hi", true, true);
    // Quotes, a backslash, a slash and a non-ASCII letter test the escaping: the first two are
    // escaped in the stored form, the others are written as they are. Being the last message, it
    // also leaves LastSeen false.
    chat.AddNewMessage("Ça va? \"yes\" \\o/", false, false);
    d.ChatHistory = { chat };
    d.UnlockedVideo = { 3 };
    d.UnlockedMusicPlayers = { 0, 2 };
    d.LanguageType = LanguageEnum::Vietnamese;
}

// Sounds 0 and 2 are free, 1 and 3 locked. A new user therefore starts with [0, 2], and 3 is left
// for the unlocking test.
std::shared_ptr<AudioClipConfig> SoundBoard()
{
    auto entry = [](int id, bool free) {
        AudioClipContent c;
        c.Id = id;
        c.IsUnlocked = free;
        c.Name = "Song " + std::to_string(id);
        return c;
    };
    // The repeated id 2 is authored twice; a new user must get it once.
    return std::make_shared<AudioClipConfig>(
        std::vector<AudioClipContent> { entry(0, true), entry(1, false), entry(2, true), entry(2, true), entry(3, false) });
}

int CountErrorsContaining(int64_t since, const std::string& part)
{
    int n = 0;
    // Adds 1 for an error line that holds the text. Counting, rather than just finding one, lets a
    // test notice a problem reported twice.
    for (auto& line : wp::Log::Since(since))
        n += line.level == wp::LogLevel::Error && line.text.find(part) != std::string::npos;
    return n;
}

// Adds nothing to its base; it exists to have a different exact type for the lookup test.
class SubclassedCallTable : public CallVideoConfigSO { };

} // namespace

TEST(DataManagerStoredForm, PreferencesHoldBase64OfTheCompactJsonInFieldOrder)
{
    TempDir dir;
    {
        DataRun run(dir.path, ESaveType::Preferences);
        FillPayload(run.user->UserSaveData());
        run.user->SaveData();
        // On disk while the app still runs (as soon as the background writer is done): a second
        // parser reads it.
        auto onDisk = nlohmann::json::parse(ReadBytes(run.PrefsFile()));
        ASSERT_EQ(onDisk["UserData"]["type"], "string");
        // Asserted before it is dereferenced, since a text that is not Base64 gives no result.
        auto decoded = Base64::Decode(onDisk["UserData"]["value"].get<std::string>());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, ExpectedJson);
    }
    // Starts after the first run has been destroyed, so its payload can come only from the folder.
    DataRun next(dir.path, ESaveType::Preferences);
    const UserSaveData& d = next.user->UserSaveData();
    EXPECT_FALSE(d.IsMusicOn);
    EXPECT_TRUE(d.IsDoneVideoCall);
    ASSERT_EQ(d.ChatHistory.size(), 1u);
    EXPECT_EQ(d.ChatHistory[0].LatestChatContent[1], "Ça va? \"yes\" \\o/");
    EXPECT_EQ(d.ChatHistory[0].IsUser, (std::vector<bool> { true, false }));
    EXPECT_EQ(d.UnlockedMusicPlayers, (std::vector<int> { 0, 2 }));
    EXPECT_EQ(d.LanguageType, LanguageEnum::Vietnamese);
    // Writing the loaded payload again must give the same text, which shows that no field is lost
    // or changed on the way. ordered_json keeps the order in which fields are added, where the
    // plain json type would sort them by name.
    EXPECT_EQ(DataManager::Serialize(nlohmann::ordered_json(d)), ExpectedJson);
}

TEST(DataManagerStoredForm, FileHoldsTheJsonXoredWithTheDeviceIdentifier)
{
    TempDir dir;
    // Ten characters, so the key starts over at byte 10; byte 23, for example, is combined with
    // device[3], the 'c'.
    const std::string device = "0f9c-phone";
    {
        DataRun run(dir.path, ESaveType::File, {}, device);
        FillPayload(run.user->UserSaveData());
        run.user->SaveData();
    }
    const std::string bytes = ReadBytes(dir.path / "Save" / "UserData");
    // XOR works byte for byte and keeps the length. Checking it first also keeps the loop's index
    // within ExpectedJson.
    ASSERT_EQ(bytes.size(), ExpectedJson.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(static_cast<char>(bytes[i] ^ device[i % device.size()]), ExpectedJson[i]) << "byte " << i;

    // Loading needs the same identifier, because applying the XOR a second time is what restores
    // the JSON.
    DataRun sameDevice(dir.path, ESaveType::File, {}, device);
    EXPECT_TRUE(sameDevice.user->HasData());
    EXPECT_EQ(sameDevice.user->UserSaveData().UnlockedMusicPlayers, (std::vector<int> { 0, 2 }));
}

TEST(DataManagerNewUser, FirstRunStartsWithDefaultsAndFreeSoundsAndWritesNothing)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::Preferences, { SoundBoard() });
    EXPECT_FALSE(run.user->HasData());
    const UserSaveData& d = run.user->UserSaveData();
    EXPECT_TRUE(d.IsMusicOn);
    EXPECT_TRUE(d.IsSoundOn);
    EXPECT_TRUE(d.IsVibrationOn);
    EXPECT_FALSE(d.IsNoAd);
    EXPECT_FALSE(d.IsDoneVideoCall);
    EXPECT_FALSE(d.IsDoneTutorialChat);
    EXPECT_EQ(d.LanguageType, LanguageEnum::English);
    // The run's clock is fixed, which is why the same start time can stand in ExpectedJson.
    EXPECT_EQ(d.StartTimeString, "03/07/2026 14:05:09");
    EXPECT_EQ(d.UnlockedMusicPlayers, (std::vector<int> { 0, 2 }));
    EXPECT_TRUE(d.ChatHistory.empty());
    // Neither the preferences in memory nor the disk hold anything yet: defaults are not written
    // until something saves.
    EXPECT_FALSE(run.rt.Prefs().HasKey("UserData"));
    EXPECT_FALSE(fs::exists(run.PrefsFile()));
}

TEST(DataManagerNewUser, FileModeCreatesTheSaveFolderButNoFile)
{
    TempDir dir;
    // Taken before the run is built, because the save path is logged during start-up.
    int64_t mark = wp::Log::Next();
    DataRun run(dir.path, ESaveType::File);
    EXPECT_TRUE(fs::is_directory(dir.path / "Save"));
    EXPECT_FALSE(fs::exists(dir.path / "Save" / "UserData"));
    EXPECT_TRUE(wp::Log::Contains("save path : " + (dir.path / "Save").string(), mark));
}

TEST(DataManagerSaving, PauseAndQuitSaveChangesMadeOnThePayload)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::Preferences);
    // Changes the payload directly instead of through a setter, so nothing is saved until the app
    // is paused or quits.
    run.user->UserSaveData().UnlockedVideo.push_back(4);
    run.rt.Pause(false);
    EXPECT_FALSE(run.rt.Prefs().HasKey("UserData")); // coming back to the foreground saves nothing
    run.rt.Pause(true);
    // Opens the file in separate Preferences at each call, so it reports what is on disk and not
    // what the running app holds in memory.
    auto stored = [&] {
        wp::Preferences p;
        p.Open(run.PrefsFile());
        auto json = nlohmann::json::parse(*Base64::Decode(p.GetString("UserData")));
        return json["UnlockedVideo"];
    };
    EXPECT_EQ(stored(), nlohmann::json::array({ 4 }));
    run.user->UserSaveData().UnlockedVideo.push_back(5);
    run.rt.Quit();
    EXPECT_EQ(stored(), nlohmann::json::array({ 4, 5 }));
}

namespace {

// Quits after the data manager and still saves through it.
class LateQuitter : public wp::Component {
protected:
    // Get makes a temporary manager when there is none, so a manager gone too early would show up
    // in the log, not as a crash here.
    void OnApplicationQuit() override { DataManager::Get().GetData<UserData>()->SetSound(false); }
};

} // namespace

TEST(DataManagerSaving, ServicesThatQuitLaterStillReachTheManager)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::Preferences);
    // Created after the data manager, and so later in line when the app quits.
    run.rt.CreateObject("late")->AddComponent<LateQuitter>();
    int64_t mark = wp::Log::Next();
    run.rt.Quit();
    EXPECT_FALSE(wp::Log::Contains("No instance of DataManager, a temporary one is created.", mark));
    wp::Preferences p;
    p.Open(run.PrefsFile());
    // Sound is on by default, so false here proves that the late quitter's change was stored.
    EXPECT_EQ(nlohmann::json::parse(*Base64::Decode(p.GetString("UserData")))["IsSoundOn"], false);
    // Once the manager is gone its slot is empty, never left pointing at it.
    EXPECT_FALSE(DataManager::Find());
}

TEST(DataManagerSaving, UnlockingASoundTwiceKeepsOneEntryAndSavesOnce)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::Preferences, { SoundBoard() });
    run.user->UnlockMusicPlayer(3);
    EXPECT_TRUE(run.user->IsUnlockedMusicPlayer(3));
    const std::string afterFirst = run.rt.Prefs().GetString("UserData");
    EXPECT_EQ(nlohmann::json::parse(*Base64::Decode(afterFirst))["UnlockedMusicPlayers"], nlohmann::json::array({ 0, 2, 3 }));
    // Any further save would replace this marker, so finding it unchanged after the second unlock
    // proves that nothing was written.
    run.rt.Prefs().SetString("UserData", "marker");
    run.user->UnlockMusicPlayer(3);
    EXPECT_EQ(run.rt.Prefs().GetString("UserData"), "marker");
    EXPECT_EQ(run.user->UserSaveData().UnlockedMusicPlayers, (std::vector<int> { 0, 2, 3 }));
}

TEST(DataManagerSaving, UnlockingACallerSavesAtOnceAndOnlyTheFirstTime)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::Preferences);
    EXPECT_FALSE(run.user->IsCallCharacterUnlocked(4));
    run.user->UnlockCallCharacter(4);
    run.user->UnlockCallCharacter(1);
    EXPECT_TRUE(run.user->IsCallCharacterUnlocked(4));
    EXPECT_FALSE(run.user->IsCallCharacterUnlocked(2));
    const auto stored = nlohmann::json::parse(*Base64::Decode(run.rt.Prefs().GetString("UserData")));
    // The callers stay in the order they were unlocked, not sorted by number.
    EXPECT_EQ(stored["UnlockedCallCharacter"], nlohmann::json::array({ 4, 1 }));
    // The same marker check as for sounds: a repeated unlock must leave the stored text alone.
    run.rt.Prefs().SetString("UserData", "marker");
    run.user->UnlockCallCharacter(4);
    EXPECT_EQ(run.rt.Prefs().GetString("UserData"), "marker");
    EXPECT_EQ(run.user->UserSaveData().UnlockedCallCharacter, (std::vector<int> { 4, 1 }));
}

TEST(DataManagerSaving, SettersSaveAtOnce)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::Preferences);
    run.user->SetMusic(false);
    run.user->SetVibration(false);
    run.user->SetDoneChatTutorial();
    // There is no pause or quit before this read, so the setters must have saved by themselves.
    // IsSoundOn was not set and keeps its default.
    auto json = nlohmann::json::parse(*Base64::Decode(run.rt.Prefs().GetString("UserData")));
    EXPECT_EQ(json["IsMusicOn"], false);
    EXPECT_EQ(json["IsVibrationOn"], false);
    EXPECT_EQ(json["IsSoundOn"], true);
    EXPECT_EQ(json["IsDoneTutorialChat"], true);
}

// A stored payload that cannot be read must neither stop the app nor be lost.
struct UnreadablePreference {
    // Also becomes the test's name, so it may hold only characters that GoogleTest accepts in
    // names.
    const char* what;
    // Plants the damaged value in the preferences before the app starts.
    std::function<void(wp::Preferences&)> store;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const UnreadablePreference& c, std::ostream* os) { *os << c.what; }

class DataManagerUnreadablePreference : public testing::TestWithParam<UnreadablePreference> { };

TEST_P(DataManagerUnreadablePreference, IsKeptAsideAndTheAppStartsAsANewUser)
{
    TempDir dir;
    {
        wp::Preferences p;
        p.Open(dir.path / "prefs.json");
        GetParam().store(p);
        p.SetInt("IsSoundOn", 1); // other preferences are not touched
        p.Save();
    }
    wp::Preferences before;
    before.Open(dir.path / "prefs.json");
    // Read back from disk and kept with its type, so the number stored by one of the cases must be
    // set aside as a number, not as text.
    const auto original = before.All().at("UserData");

    int64_t mark = wp::Log::Next();
    DataRun run(dir.path, ESaveType::Preferences, { SoundBoard() });
    EXPECT_EQ(run.user->UserSaveData().UnlockedMusicPlayers, (std::vector<int> { 0, 2 }));
    EXPECT_TRUE(run.user->UserSaveData().IsMusicOn);
    // The key is matched with its quotation marks, and the problem must be reported once, not
    // repeated.
    EXPECT_EQ(CountErrorsContaining(mark, "\"UserData.unreadable\""), 1);

    // Already on disk before anything else is saved.
    wp::Preferences after;
    // Opened separately while the run is alive, so the move to the other key must already have
    // reached the disk.
    after.Open(dir.path / "prefs.json");
    EXPECT_FALSE(after.HasKey("UserData"));
    ASSERT_TRUE(after.HasKey("UserData.unreadable"));
    EXPECT_EQ(after.All().at("UserData.unreadable"), original);
    EXPECT_EQ(after.GetInt("IsSoundOn"), 1);

    // The original key is usable again: the next save puts a readable payload there.
    run.user->SetSound(false);
    EXPECT_TRUE(Base64::Decode(run.rt.Prefs().GetString("UserData")));
}

// The cases stop the loading at different stages: characters outside Base64, a length of 6 that is
// not a multiple of four, JSON cut off in the middle, valid JSON that is an array, and a
// preference that is not a string.
INSTANTIATE_TEST_SUITE_P(Payloads, DataManagerUnreadablePreference,
    testing::Values(UnreadablePreference { "BadBase64", [](auto& p) { p.SetString("UserData", "eyJ@@@=="); } },
        UnreadablePreference { "Unpadded", [](auto& p) { p.SetString("UserData", "eyJ9IA"); } },
        UnreadablePreference { "NotJson", [](auto& p) { p.SetString("UserData", Base64::Encode("{\"IsMusicOn\":fal")); } },
        UnreadablePreference { "NotAnObject", [](auto& p) { p.SetString("UserData", Base64::Encode("[1,2]")); } },
        UnreadablePreference { "NotAText", [](auto& p) { p.SetInt("UserData", 7); } }),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DataManagerUnreadable, AnEarlierUnreadablePayloadIsNeverOverwritten)
{
    TempDir dir;
    {
        wp::Preferences p;
        p.Open(dir.path / "prefs.json");
        // The exclamation mark is not a Base64 character, so this payload cannot be decoded.
        p.SetString("UserData", "first!");
        p.Save();
    }
    { DataRun run(dir.path, ESaveType::Preferences); }
    {
        wp::Preferences p;
        p.Open(dir.path / "prefs.json");
        p.SetString("UserData", "second!");
        p.Save();
    }
    // The first run has already moved "first!" to the plain name. This one finds that name taken
    // and numbers its own copy from 2, so both survive.
    DataRun run(dir.path, ESaveType::Preferences);
    EXPECT_EQ(run.rt.Prefs().GetString("UserData.unreadable"), "first!");
    EXPECT_EQ(run.rt.Prefs().GetString("UserData.unreadable.2"), "second!");
}

TEST(DataManagerUnreadable, AFileFromAnotherDeviceIsKeptAsideAndTheAppStartsAsANewUser)
{
    TempDir dir;
    {
        DataRun phoneA(dir.path, ESaveType::File, {}, "phone-A-identifier");
        // The setter saves at once, which leaves a file scrambled with phone A's identifier.
        phoneA.user->SetMusic(false);
    }
    // Read before the second run starts, since that run moves the file away.
    const std::string written = ReadBytes(dir.path / "Save" / "UserData");

    int64_t mark = wp::Log::Next();
    DataRun phoneB(dir.path, ESaveType::File, { SoundBoard() }, "another-phone-B");
    EXPECT_TRUE(phoneB.user->UserSaveData().IsMusicOn);
    EXPECT_EQ(phoneB.user->UserSaveData().UnlockedMusicPlayers, (std::vector<int> { 0, 2 }));
    EXPECT_EQ(CountErrorsContaining(mark, (dir.path / "Save" / "UserData.unreadable").string()), 1);
    EXPECT_FALSE(fs::exists(dir.path / "Save" / "UserData"));
    // Kept as written, so it can still be read on the phone it came from.
    EXPECT_EQ(ReadBytes(dir.path / "Save" / "UserData.unreadable"), written);
    // Scramble undoes itself when given the same identifier, so the kept bytes turn back into JSON
    // with phone A's setting.
    EXPECT_NE(DataManager::Scramble(written, "phone-A-identifier").find("\"IsMusicOn\":false"), std::string::npos);
}

TEST(DataManagerLookup, OnlyTheExactClassMatches)
{
    TempDir dir;
    auto calls = std::make_shared<SubclassedCallTable>();
    auto board = SoundBoard();
    DataRun run(dir.path, ESaveType::Preferences, { calls, board });
    // The table in the list derives from the requested class, yet it is not returned; a caller has
    // to ask for the class that was registered.
    EXPECT_EQ(run.manager->GetConfig<CallVideoConfigSO>(), nullptr);
    EXPECT_EQ(run.manager->GetConfig<SubclassedCallTable>(), calls.get());
    EXPECT_EQ(run.manager->GetConfig<AudioClipConfig>(), board.get());
    EXPECT_EQ(run.manager->GetData<UserData>(), run.user);
    // The list does hold a data object, the user's, but its exact class is a different one.
    EXPECT_EQ(run.manager->GetData<GameData>(), nullptr);
}

TEST(DataManagerLookup, AnEmptySlotLogsTheMissingTypeAndFindsNothing)
{
    TempDir dir;
    // The sound table stands behind the empty slot. The search ends at the null entry, so the
    // table is not found although it is there.
    DataRun run(dir.path, ESaveType::Preferences, { nullptr, SoundBoard() });
    int64_t mark = wp::Log::Next();
    EXPECT_EQ(run.manager->GetConfig<AudioClipConfig>(), nullptr);
    EXPECT_TRUE(wp::Log::Contains("Missing GameConfig: AudioClipConfig", mark));
    // Puts the empty slot ahead of the user data to get the same result for the data list.
    run.manager->GameDatasList.insert(run.manager->GameDatasList.begin(), nullptr);
    EXPECT_EQ(run.manager->GetData<UserData>(), nullptr);
    EXPECT_TRUE(wp::Log::Contains("Missing GameData: UserData", mark));
}

TEST(DataManagerDeleteSave, PreferencesModeErasesEveryPreference)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::Preferences);
    run.user->SetMusic(false);
    // A key that does not belong to the payload, to show that the whole store is emptied and not
    // just UserData.
    run.rt.Prefs().SetInt("RATE_US", 1);
    run.manager->DeleteSave();
    EXPECT_TRUE(run.rt.Prefs().All().empty());
    wp::Preferences onDisk;
    onDisk.Open(run.PrefsFile());
    EXPECT_TRUE(onDisk.All().empty());
}

TEST(DataManagerDeleteSave, FileModeDeletesTheSaveFolder)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::File);
    run.user->SetMusic(false);
    // The file is written in the background; without the wait the assertion below could run before
    // it exists.
    wp::DurableWriter::Shared().Wait();
    ASSERT_TRUE(fs::exists(dir.path / "Save" / "UserData"));
    int64_t mark = wp::Log::Next();
    run.manager->DeleteSave();
    EXPECT_FALSE(fs::exists(dir.path / "Save"));
    EXPECT_TRUE(wp::Log::Contains("Folder exists. Deleting the folder...", mark));
    EXPECT_TRUE(wp::Log::Contains("Folder deleted.", mark));
}

TEST(DataManagerDeleteAllData, GivesANewUserPayloadWithoutSaving)
{
    TempDir dir;
    DataRun run(dir.path, ESaveType::Preferences, { SoundBoard() });
    // Differs from the default, so the reset can be seen in memory, while the stored text must
    // still be the one from this save.
    run.user->SetMusic(false);
    const std::string stored = run.rt.Prefs().GetString("UserData");
    run.manager->DeleteAllData();
    EXPECT_TRUE(run.user->HasMusic());
    EXPECT_EQ(run.rt.Prefs().GetString("UserData"), stored);
}

TEST(DataManagerChatHistory, AStoredHistoryTheScreensCannotShowIsMendedOnLoad)
{
    TempDir dir;
    // The table knows characters 0, 1 and 2, which makes a stored chat with 7 an unknown one.
    auto characters = std::make_shared<ChatDataConfigSO>();
    for (int index : { 0, 1, 2 }) {
        ChatDataConfigItem character;
        character.Index = index;
        character.CharacterName = "Character " + std::to_string(index);
        characters->DataList.push_back(character);
    }
    // Fills the two parallel lists directly instead of through AddNewMessage, so a record can be
    // longer than the app would let it grow. Messages with even numbers are the user's.
    auto chat = [](int index, int messages) {
        ChatHistoryItem item;
        item.CharacterIndex = index;
        for (int i = 0; i < messages; ++i) {
            item.LatestChatContent.push_back("m" + std::to_string(i));
            item.IsUser.push_back(i % 2 == 0);
        }
        return item;
    };
    {
        // A tampered or older record: sixty messages, a character the table lacks, one twice.
        DataRun first(dir.path, ESaveType::Preferences, { characters });
        // Of these four, the first is cut from 60 messages to m40..m59, character 7 is unknown,
        // the second record for 1 is a repeat and the last is fine. Two records remain, in their
        // original order.
        first.user->UserSaveData().ChatHistory = { chat(1, 60), chat(7, 3), chat(1, 2), chat(2, 2) };
        first.user->SaveData();
        wp::DurableWriter::Shared().Wait();
    }
    const int64_t mark = wp::Log::Next();
    DataRun second(dir.path, ESaveType::Preferences, { characters });
    const auto& history = second.user->UserSaveData().ChatHistory;
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].CharacterIndex, 1);
    ASSERT_EQ(history[0].LatestChatContent.size(), 20u);
    EXPECT_EQ(history[0].LatestChatContent.front(), "m40") << "the latest messages are the ones kept";
    EXPECT_EQ(history[0].LatestChatContent.back(), "m59");
    EXPECT_EQ(history[0].IsUser.size(), 20u);
    // m40 has an even number, so its flag must be true.
    EXPECT_TRUE(history[0].IsUser.front()) << "who sent each stays with its message";
    EXPECT_EQ(history[1].CharacterIndex, 2);
    EXPECT_EQ(history[1].LatestChatContent.size(), 2u);
    for (const char* line : { "Stored chat with character 1 has 60 messages: the last 20 kept",
             "Stored chat with character 7 dropped: there is no such character",
             "Stored chat with character 1 dropped: the character has an earlier one" })
        EXPECT_TRUE(wp::Log::Contains(line, mark)) << line;
}

TEST(DataManagerSaving, ASaveFileLeftInItsTempFileByAKillIsTakenWhenWholeAndNewer)
{
    TempDir dir;
    const fs::path file = dir.path / "Save" / "UserData";
    std::string newer;
    {
        DataRun run(dir.path, ESaveType::File);
        run.user->SetMusic(true);
        run.user->SetSound(false);
        // Keeps the bytes of the save with sound off. The next setter turns sound on again, so the
        // regular file ends up with the opposite value and the two saves can be told apart.
        newer = ReadBytes(file);
        run.user->SetSound(true);
        ReadBytes(file);
    }
    // What an older version left: the newest save still in its temp file, its process gone, and
    // a cut-off one beside it.
    pid_t gone = ::fork();
    // The child leaves through _exit, which skips the destructors and exit handlers it shares with
    // the test. Waiting for it afterwards makes sure the process is really gone, so the id in the
    // file names belongs to no running writer.
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path whole = dir.path / "Save" / ("UserData.tmp." + std::to_string(gone) + ".7");
    const fs::path cut = dir.path / "Save" / ("UserData.tmp." + std::to_string(gone) + ".8");
    WriteBytes(whole, newer);
    // Half of the bytes give JSON that breaks off, so this file must be turned down.
    WriteBytes(cut, newer.substr(0, newer.size() / 2));
    // Both temp files are dated later than the regular save, and the cut-off one is the latest of
    // all. Choosing by time alone would pick the broken file; the right choice is the newest one
    // that is whole.
    fs::last_write_time(whole, fs::file_time_type::clock::now() + std::chrono::seconds(30));
    fs::last_write_time(cut, fs::file_time_type::clock::now() + std::chrono::seconds(60));

    DataRun again(dir.path, ESaveType::File);
    EXPECT_FALSE(again.user->UserSaveData().IsSoundOn) << "the save the kill caught";
    // Both temp files are gone after loading, the one that was used as well as the one that was
    // turned down.
    EXPECT_FALSE(fs::exists(whole));
    EXPECT_FALSE(fs::exists(cut));
}
