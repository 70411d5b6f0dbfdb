// Stored user data and the sheet conversion at realistic sizes.
#include "app/data/DataManager.h"
#include "app/data/GoogleSheetHelper.h"
#include "app/data/UserData.h"
#include "engine/core/DurableWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceInfo.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A constant identifier keeps anything derived from it the same on every machine and in every run.
class BenchDevice : public wp::DeviceInfo {
public:
    std::string DeviceUniqueIdentifier() override { return "bench-device-identifier"; }
};

// A runtime with a data manager and a user record holding 50 conversations of 20 messages.
struct HeavyUser {
    fs::path dir;
    wp::Runtime rt;
    DataManager* manager { nullptr };
    UserData* user { nullptr };

    explicit HeavyUser(ESaveType type)
    {
        wp::Log::SetConsoleEnabled(false);
        // mkdtemp replaces the X characters in place, so it needs a writable string that outlives
        // the call. Each HeavyUser gets its own directory, and runs cannot read each other's
        // records.
        std::string pattern = (fs::temp_directory_path() / "wp-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        rt.GetPaths().persistentDataPath = dir;
        rt.Prefs().Open(dir / "prefs.json");
        rt.GetServices().Provide<wp::DeviceInfo>(std::make_shared<BenchDevice>());
        rt.BeginConstruction();
        auto* holder = rt.CreateObject("DataManager");
        manager = holder->AddComponent<DataManager>();
        // Set before the user record is added and before anything is saved, so every save and load
        // of this instance uses the one storage type.
        manager->SaveType = type;
        user = holder->AddComponent<UserData>();
        manager->GameDatasList = { user };
        rt.EndConstruction();
        auto& data = user->UserSaveData();
        for (int c = 0; c < 50; ++c) {
            ChatHistoryItem chat;
            chat.CharacterIndex = c;
            // Gives 1000 messages in all. In each conversation the first flag is true for 7 of the
            // 20 (0, 3, 6 up to 18) and the second for 10.
            for (int m = 0; m < 20; ++m)
                chat.AddNewMessage("Message " + std::to_string(m) + " of a conversation, with a few more words in it",
                    m % 3 == 0, m % 2 == 0);
            data.ChatHistory.push_back(std::move(chat));
        }
        for (int i = 0; i < 30; ++i)
            data.UnlockedCallCharacter.push_back(i);
    }
    ~HeavyUser()
    {
        // A save may still be finishing on the background writer; removing the directory first
        // would pull the files from under it.
        wp::DurableWriter::Shared().Wait();
        fs::remove_all(dir);
    }
};

// What a save costs the frame that makes it: serialising, encoding and writing the temp file; the
// fsyncs and the rename run on the background writer.
void SaveUser(benchmark::State& state, ESaveType type)
{
    HeavyUser u(type);
    for (auto _ : state) {
        // Nothing here waits for the writer, so its fsyncs and rename are not part of the
        // iteration itself; the destructor waits for them after the loop.
        u.user->SaveData();
        benchmark::ClobberMemory();
    }
}

// The same save until it is durable on disk (what pause and quit wait for).
void SaveUserDurably(benchmark::State& state, ESaveType type)
{
    HeavyUser u(type);
    for (auto _ : state) {
        u.user->SaveData();
        // Inside the timed loop on purpose: each iteration pays for its own trip to disk before
        // the next save begins.
        wp::DurableWriter::Shared().Flush();
    }
}

void LoadUser(benchmark::State& state, ESaveType type)
{
    HeavyUser u(type);
    // One save before timing gives the loop a record to read; the name passed to LoadData has to
    // match the one the user record is stored under.
    u.user->SaveData();
    for (auto _ : state) {
        auto loaded = u.manager->LoadData<UserSaveData>("UserData");
        // Checking the count as well as the result catches a load that yields an empty or partial
        // record, which would otherwise look like a very fast one.
        if (!loaded || loaded->ChatHistory.size() != 50)
            state.SkipWithError("the record did not load back");
        benchmark::DoNotOptimize(loaded);
    }
}

// Serialise and encode only, without the disk write and its fsync.
void EncodeUser(benchmark::State& state)
{
    // The storage type has no effect on the figure, as the loop never saves.
    HeavyUser u(ESaveType::Preferences);
    for (auto _ : state) {
        nlohmann::ordered_json json = u.user->UserSaveData();
        auto text = DataManager::Serialize(json);
        benchmark::DoNotOptimize(text);
    }
}

void ConvertSheet(benchmark::State& state)
{
    std::string tsv = "Index\tEN_S\tEN_R\tVN_S\tVN_R\n";
    // Each row has quotes, which JSON must escape, and Vietnamese letters, which take several
    // bytes in UTF-8, so the conversion is not timed on plain ASCII alone.
    for (int i = 0; i < 10000; ++i)
        tsv += std::to_string(i) + "\tHow are you today, friend?\tI am \"fine\", thanks!\tBạn khỏe không?\tMình khỏe, cảm ơn!\n";
    for (auto _ : state) {
        // Declared inside the loop so that each pass starts from an empty result.
        nlohmann::ordered_json records;
        auto error = GoogleSheetHelper::ConvertTSVTextToJsonListObject(tsv, records);
        auto json = GoogleSheetHelper::ConvertToJson(records);
        if (!error.empty())
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(json);
    }
    // Counts the bytes of the TSV input, not of the JSON produced.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tsv.size()));
}

} // namespace

// The second argument only names the variant, as in SaveUser/Preferences; the third is what the
// function receives as its type.
BENCHMARK_CAPTURE(SaveUser, Preferences, ESaveType::Preferences)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveUser, File, ESaveType::File)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveUserDurably, Preferences, ESaveType::Preferences)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveUserDurably, File, ESaveType::File)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadUser, Preferences, ESaveType::Preferences)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadUser, File, ESaveType::File)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeUser)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertSheet)->Unit(benchmark::kMillisecond);
