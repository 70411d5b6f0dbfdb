#pragma once
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "engine/core/DurableWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceInfo.h"

#include <cstdlib>
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace datatest {

namespace fs = std::filesystem;

using wp::test::TempDir;

// Reads what is on disk, as a second program would, once the saves still on their way to it
// (the background writer takes a few milliseconds) have landed.
inline std::string ReadBytes(const fs::path& p)
{
    wp::DurableWriter::Shared().Wait();
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A phone with a given identifier: the one platform part that cannot vary here (this machine has
// one identifier), so tests stand in for "another device" with it.
class FixedDevice : public wp::DeviceInfo {
public:
    explicit FixedDevice(std::string id) : _id(std::move(id)) { }
    std::string DeviceUniqueIdentifier() override { return _id; }

private:
    std::string _id;
};

// One run of the app's data: a runtime whose data folder and preferences live in a folder that
// outlives the run, with a DataManager and its UserData record.
class DataRun {
public:
    DataRun(const fs::path& dataDir, ESaveType type, std::vector<std::shared_ptr<GameConfig>> configs = {},
        std::string deviceId = "device-A")
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().persistentDataPath = dataDir;
        rt.Prefs().Open(dataDir / "prefs.json");
        rt.SetWallClockStart(wp::DateTime { 2026, 3, 7, 14, 5, 9 });
        rt.GetServices().Provide<wp::DeviceInfo>(std::make_shared<FixedDevice>(deviceId));
        rt.BeginConstruction();
        wp::Object* holder = rt.CreateObject("DataManager");
        manager = holder->AddComponent<DataManager>();
        manager->SaveType = type;
        manager->GameConfigsList = std::move(configs);
        user = rt.CreateObject("UserData", holder)->AddComponent<UserData>();
        manager->GameDatasList = { user };
        rt.EndConstruction();
    }

    fs::path PrefsFile() { return rt.Prefs().FilePath(); }

    wp::Runtime rt;
    DataManager* manager { nullptr };
    UserData* user { nullptr };
};

} // namespace datatest
