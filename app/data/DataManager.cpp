#include "app/data/DataManager.h"

#include "app/data/Base64.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/FileStore.h"

namespace fs = std::filesystem;

namespace {

wp::Preferences& Prefs() { return wp::Runtime::Current().Prefs(); }

} // namespace

fs::path DataManager::SavePath() const
{
    return GetRuntime().GetPaths().persistentDataPath / "Save";
}

std::string DataManager::Serialize(const nlohmann::ordered_json& json)
{
    // Invalid UTF-8 in a text becomes U+FFFD rather than failing the save.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string DataManager::Scramble(std::string bytes, const std::string& key)
{
    // The loop takes the index modulo the key's length, so an empty key has to leave here, with
    // the bytes unchanged.
    if (key.empty())
        return bytes;
    // With the key "AB", the bytes 7B 7D 78 become 3A 3F 39: the third byte meets "A" again.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

std::string DataManager::DeviceKey() const
{
    auto* device = GetRuntime().GetServices().Find<wp::DeviceInfo>();
    if (!device) {
        wp::Log::Error("No device identifier service; save files are written unscrambled");
        return {};
    }
    return device->DeviceUniqueIdentifier();
}

// Tells only that something is stored, not that it can be read: an unreadable payload still counts
// until a load has moved it aside.
bool DataManager::HasData(const std::string& key) const
{
    if (SaveType == ESaveType::File)
        return wp::FileStore::Exists(RecordPath(key));
    return Prefs().HasKey(key);
}

void DataManager::SaveText(const std::string& key, const std::string& json)
{
    if (SaveType == ESaveType::File) {
        if (auto saved = wp::FileStore::WriteAtomicallyInBackground(RecordPath(key), Scramble(json, DeviceKey())); !saved)
            wp::Log::Error("{} could not be saved: {}", key, saved.error());
        return;
    }
    Prefs().SetString(key, Base64::Encode(json));
    // Saves come during frames (a tap, a finished call): the fsyncs go to the background writer.
    Prefs().SaveInBackground();
}

std::optional<nlohmann::json> DataManager::LoadJson(const std::string& key)
{
    std::string text;
    if (SaveType == ESaveType::File) {
        // A save that a kill caught between its write and its rename (older versions renamed
        // late) is the newest the user had: taken when it reads back whole.
        const std::string deviceKey = DeviceKey();
        wp::FileStore::AdoptLeftovers(RecordPath(key), [&deviceKey](const std::string& bytes) {
            return nlohmann::json::parse(Scramble(bytes, deviceKey), nullptr, false).is_object();
        });
        auto bytes = wp::FileStore::Read(RecordPath(key));
        if (!bytes || bytes->empty())
            return std::nullopt;
        text = Scramble(std::move(*bytes), DeviceKey());
    } else {
        if (!Prefs().HasKey(key))
            return std::nullopt;
        const auto& stored = Prefs().All().at(key);
        if (!std::holds_alternative<std::string>(stored)) {
            KeepUnreadable(key, "not a text preference");
            return std::nullopt;
        }
        const std::string& base64 = std::get<std::string>(stored);
        if (base64.empty())
            return std::nullopt;
        auto decoded = Base64::Decode(base64);
        if (!decoded) {
            KeepUnreadable(key, "not Base64");
            return std::nullopt;
        }
        text = std::move(*decoded);
    }
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        KeepUnreadable(key, SaveType == ESaveType::File ? "not JSON; written on another device?" : "not JSON");
        return std::nullopt;
    }
    return json;
}

void DataManager::KeepUnreadable(const std::string& key, const std::string& reason)
{
    // Never overwrite an earlier unreadable payload: each one may be the only copy of a user's data.
    auto asideName = [&](auto exists) {
        std::string name = key + ".unreadable";
        for (int n = 2; exists(name); ++n)
            name = key + ".unreadable." + std::to_string(n);
        return name;
    };
    if (SaveType == ESaveType::File) {
        std::string aside = asideName([&](const std::string& n) { return wp::FileStore::Exists(RecordPath(n)); });
        if (auto kept = wp::FileStore::Rename(RecordPath(key), RecordPath(aside)); !kept) {
            wp::Log::Error("Stored data \"{}\" cannot be read ({}) and could not be kept aside ({}); it will be "
                           "replaced at the next save",
                key, reason, kept.error());
            return;
        }
        wp::Log::Error("Stored data \"{}\" cannot be read ({}); kept as file \"{}\", starting with new data",
            key, reason, RecordPath(aside).string());
        return;
    }
    auto& prefs = Prefs();
    std::string aside = asideName([&](const std::string& n) { return prefs.HasKey(n); });
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int>)
                prefs.SetInt(aside, v);
            else if constexpr (std::is_same_v<V, float>)
                prefs.SetFloat(aside, v);
            else
                prefs.SetString(aside, v);
        },
        prefs.All().at(key));
    prefs.DeleteKey(key);
    prefs.Save();
    wp::Log::Error("Stored data \"{}\" cannot be read ({}); kept as preference \"{}\", starting with new data",
        key, reason, aside);
}

void DataManager::LoadAllData()
{
    // Empty entries are skipped silently here and in the two loops below; Initiate is where they
    // are logged.
    for (GameData* data : GameDatasList)
        if (data)
            data->LoadData();
}

void DataManager::SaveAllData()
{
    for (GameData* data : GameDatasList)
        if (data)
            data->SaveData();
}

// Resets each record through NewData and does not itself touch the store, unlike DeleteSave, which
// erases the store and leaves the records in memory as they are.
void DataManager::DeleteAllData()
{
    for (GameData* data : GameDatasList)
        if (data)
            data->NewData();
}

void DataManager::DeleteSave()
{
    if (SaveType == ESaveType::Preferences) {
        Prefs().DeleteAll();
        Prefs().Save();
        return;
    }
    const fs::path folder = SavePath();
    if (!wp::FileStore::Exists(folder))
        return;
    wp::Log::Info("Folder exists. Deleting the folder...");
    if (auto removed = wp::FileStore::RemoveAll(folder))
        wp::Log::Info("Folder deleted.");
    else
        wp::Log::Error("{}", removed.error());
}

void DataManager::CreateFolder()
{
    if (SaveType != ESaveType::File)
        return;
    const fs::path folder = SavePath();
    if (!wp::FileStore::IsDirectory(folder))
        if (auto created = wp::FileStore::CreateDirectories(folder); !created)
            wp::Log::Error("The save folder {} could not be created: {}", folder.string(), created.error());
    wp::Log::Info("save path : {}", folder.string());
}

void DataManager::Initiate()
{
    // The single-instance base may call this twice for one manager; the records load once.
    if (_initiated)
        return;
    _initiated = true;
    CreateFolder();
    for (GameData* data : GameDatasList) {
        if (!data) {
            wp::Log::Error("Missing GameData in the list of DataManager");
            continue;
        }
        data->SetStoredCheck([](const std::string& key) { return Get().HasData(key); });
        data->LoadData();
        if (!data->HasData())
            data->NewData();
        else if (data->HasUpdateData()) {
            data->UpdateData();
            wp::Log::Error("{} has Update!!", data->GetName());
        }
        data->Initiate();
    }
}

void DataManager::OnApplicationPause(bool paused)
{
    // Only going into the pause saves; coming back does nothing.
    if (paused)
        SaveAllData();
}

void DataManager::OnApplicationQuit()
{
    SaveAllData();
}

void DataManager::OnDestroy()
{
    // The class name in front calls the base version; without it this method would call itself
    // forever. Nothing is saved here, so changes made after the quit save are not stored by this
    // step.
    MonoSingleton::OnDestroy();
}
