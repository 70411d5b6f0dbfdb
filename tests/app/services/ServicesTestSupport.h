#pragma once
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventHaptics.h"
#include "engine/platform/Localization.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace servicestest {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "wp-services-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// A home-scene start over a data folder: preferences, the user record behind a DataManager, the
// haptics and localisation services (the shipped localisation table).
class ServicesRun {
public:
    explicit ServicesRun(const fs::path& dataDir, std::vector<std::shared_ptr<GameConfig>> configs = {})
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().persistentDataPath = dataDir;
        rt.GetPaths().contentPath = fs::path(WP_SOURCE_DIR) / "content";
        rt.Prefs().Open(dataDir / "prefs.json");
        rt.GetServices().Provide<wp::Haptics>(std::make_shared<wp::EventHaptics>(rt.Events()));
        localization = std::make_shared<wp::Localization>();
        std::string error;
        loaded = localization->LoadFile(rt.GetPaths().contentPath / "localization.json", &error);
        rt.GetServices().Provide<wp::Localization>(localization);
        rt.BeginConstruction();
        wp::Object* holder = rt.CreateObject("DataManager");
        manager = holder->AddComponent<DataManager>();
        manager->GameConfigsList = std::move(configs);
        user = rt.CreateObject("UserData", holder)->AddComponent<UserData>();
        manager->GameDatasList = { user };
        rt.EndConstruction();
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }

    std::vector<std::string> HapticTypes(int64_t since = 0)
    {
        std::vector<std::string> types;
        for (auto& e : rt.Events().OfKind("haptic", since))
            types.push_back(e["type"].get<std::string>());
        return types;
    }

    wp::Runtime rt;
    std::shared_ptr<wp::Localization> localization;
    bool loaded { false };
    DataManager* manager { nullptr };
    UserData* user { nullptr };
};

} // namespace servicestest
