#pragma once
#include "app/data/ESaveType.h"
#include "app/data/GameConfig.h"
#include "app/data/GameData.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "framework/MonoSingleton.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

// The app's registry of data: the configuration records (content tables) and the persisted
// records, which it loads at start and saves when the app pauses or quits.
//
// A payload is stored as compact JSON in field order. In Preferences mode the UTF-8 JSON is kept
// Base64-encoded as the preference string under the record's key (and the preferences are flushed
// after every save); in File mode it is the whole content of the file "<data>/Save/<key>", XOR-ed
// with the device identifier so that it reads back only on the device that wrote it.
//
// A stored payload that cannot be read (bad Base64, bad JSON, written on another device) is kept
// aside under "<key>.unreadable" (preference or file), an error naming it is logged, and loading
// yields nothing, so the record starts as a new user instead of failing the app.
class DataManager : public MonoSingleton<DataManager> {
public:
    // Settings of the scene object: fill them before the object's creation step runs.
    ESaveType SaveType { ESaveType::Preferences };
    std::vector<std::shared_ptr<GameConfig>> GameConfigsList {};
    // The records are components of the scene; they must live as long as the manager.
    std::vector<GameData*> GameDatasList {};

    // The first configuration record whose class is exactly T.
    template <typename T>
    T* GetConfig() const
    {
        for (auto& config : GameConfigsList) {
            if (!config) {
                wp::Log::Error("Missing GameConfig: {}", wp::TypeName<T>());
                return nullptr;
            }
            if (typeid(*config) == typeid(T))
                return static_cast<T*>(config.get());
        }
        return nullptr;
    }

    // The first persisted record whose class is exactly T.
    template <typename T>
    T* GetData() const
    {
        for (GameData* data : GameDatasList) {
            if (!data) {
                wp::Log::Error("Missing GameData: {}", wp::TypeName<T>());
                return nullptr;
            }
            if (typeid(*data) == typeid(T))
                return static_cast<T*>(data);
        }
        return nullptr;
    }

    template <typename T>
    void SaveData(const std::string& key, const T& payload)
    {
        nlohmann::ordered_json json = payload;
        SaveText(key, Serialize(json));
    }

    // Nothing when no payload is stored or it cannot be read.
    template <typename T>
    std::optional<T> LoadData(const std::string& key)
    {
        auto json = LoadJson(key);
        if (!json)
            return std::nullopt;
        T payload {};
        from_json(*json, payload);
        return payload;
    }

    bool HasData(const std::string& key) const;
    void LoadAllData();
    void SaveAllData();
    void DeleteAllData();
    // Preferences: erases every preference; File: deletes the save folder.
    void DeleteSave();
    void CreateFolder();

    // "<persistent data folder>/Save".
    std::filesystem::path SavePath() const;
    std::filesystem::path RecordPath(const std::string& key) const { return SavePath() / key; }

    // The compact JSON text of a payload, the stored form before encoding.
    static std::string Serialize(const nlohmann::ordered_json& json);
    // The stored file form: each byte XOR-ed with the key's bytes, taken cyclically. Applying it
    // twice gives the input back.
    static std::string Scramble(std::string bytes, const std::string& key);

protected:
    void Initiate() override;
    void OnApplicationPause(bool paused) override;
    // Saves instead of clearing the instance slot, so services that quit later still reach it.
    void OnApplicationQuit() override;
    // The slot must not outlive the manager (end of the run, scene change).
    void OnDestroy() override;

private:
    void SaveText(const std::string& key, const std::string& json);
    std::optional<nlohmann::json> LoadJson(const std::string& key);
    // Keeps an unreadable payload aside so that a new one can take its place.
    void KeepUnreadable(const std::string& key, const std::string& reason);
    std::string DeviceKey() const;

    bool _initiated { false };
};
