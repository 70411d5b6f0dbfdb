/*
 * Keeps the list of clips in the preferences and makes it agree with the files on disk. Stored
 * entries, new clips and recovered files all pass through Admit, which resolves the path and
 * refuses duplicates, so the list holds one canonical path per clip. LoadData has to run before
 * RecoverUnlisted, which would otherwise take every listed file for a lost one.
 */
#include "app/record/RecordSaver.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/media/VideoThumbnailer.h"
#include "engine/platform/FileStore.h"

#include <fmt/format.h>

// Defined here, where the thumbnailer held by unique_ptr is a complete type.
RecordSaver::RecordSaver() = default;
RecordSaver::~RecordSaver() = default;

void RecordSaver::LoadData()
{
    auto& prefs = GetRuntime().Prefs();
    const std::string text = prefs.GetString(_recordDataKey, "");
    _recordContainer = {};
    if (text.empty())
        return;
    if (auto container = RecordContainer::FromJson(text)) {
        // Entries are admitted one by one into the list that Admit searches, so of two entries for
        // the same file the first is kept and the second dropped.
        const size_t stored = container->Records.size();
        for (auto& record : container->Records)
            if (Admit(record, "Album entry"))
                _recordContainer.Records.push_back(std::move(record));
        // The list on disk no longer names what was dropped (and names each clip where it is now).
        if (_recordContainer.Records.size() != stored || _recordContainer.ToJson() != text)
            SaveData();
        return;
    }
    // Never let the next save overwrite the only copy of what the user had.
    std::string aside = kUnreadableKey;
    // Looks for a key that is free or already holds this very text, trying
    // "RecordData.unreadable", then the same with ".2", ".3" and so on. Loading the same bad value
    // again therefore makes no further copy.
    for (int n = 2; prefs.HasKey(aside) && prefs.GetString(aside) != text; ++n)
        aside = fmt::format("{}.{}", kUnreadableKey, n);
    wp::Log::Error("The saved recordings list cannot be read; it is kept as \"{}\" and the album starts empty", aside);
    prefs.SetString(aside, text);
    prefs.Save();
}

void RecordSaver::SaveData()
{
    auto& prefs = GetRuntime().Prefs();
    prefs.SetString(_recordDataKey, _recordContainer.ToJson());
    if (!prefs.Save())
        wp::Log::Error("The recordings list could not be written");
}

void RecordSaver::AddRecord(const std::string& name, const std::string& path)
{
    AddRecord(RecordData { name, path });
}

// Saved at once after each addition; a refused entry changes neither the list nor the preferences.
void RecordSaver::AddRecord(RecordData recordData)
{
    // A typed name may be cut inside a character; stored JSON must stay valid UTF-8.
    recordData.Name = wp::ValidUtf8(recordData.Name);
    recordData.Path = wp::ValidUtf8(recordData.Path);
    if (!Admit(recordData, "New album entry"))
        return;
    _recordContainer.Records.push_back(std::move(recordData));
    _isDataChanged = true;
    SaveData();
}

bool RecordSaver::IsListed(const std::string& path) const
{
    // Entries hold canonical paths; the same file spelt another way is the same clip.
    const auto real = wp::FileStore::Canonical(path);
    // A path that cannot be made canonical, such as that of a missing file, is compared as it was
    // given.
    const std::string wanted = real ? real->string() : path;
    for (const auto& r : _recordContainer.Records)
        if (r.Path == wanted)
            return true;
    return false;
}

std::optional<std::string> RecordSaver::Resolve(const std::string& storedPath, std::string& reason) const
{
    const auto folder = wp::FileStore::Canonical(GetRuntime().GetPaths().persistentDataPath);
    if (!folder) {
        reason = "the recordings folder is missing";
        return std::nullopt;
    }
    // Only the file name of the stored path is used: "/old/place/recording_x.mp4" is looked up as
    // "recording_x.mp4" in the present folder.
    const std::filesystem::path name = std::filesystem::path(storedPath).filename();
    if (!name.string().starts_with("recording_") || name.extension() != ".mp4") {
        reason = "it names no recording";
        return std::nullopt;
    }
    const auto real = wp::FileStore::Canonical(*folder / name);
    if (!real) {
        reason = "no such recording in " + folder->string();
        return std::nullopt;
    }
    // Canonical has followed any link, so a link to a file elsewhere shows a different parent
    // here. A directory with a fitting name fails the file test.
    if (real->parent_path() != *folder || !wp::FileStore::IsFile(*real)) {
        reason = "it leads out of the recordings folder";
        return std::nullopt;
    }
    return real->string();
}

// The path is replaced only on success, so the log line shows the one that was stored.
bool RecordSaver::Admit(RecordData& record, const char* what) const
{
    std::string reason;
    auto path = Resolve(record.Path, reason);
    if (path && IsListed(*path))
        reason = "the clip is listed already";
    else if (path) {
        record.Path = std::move(*path);
        return true;
    }
    wp::Log::Warning("{} \"{}\" ({}) dropped: {}", what, record.Name, record.Path, reason);
    return false;
}

void RecordSaver::OnDisable()
{
    if (_isDataChanged)
        SaveData();
}

std::string RecordSaver::DefaultName()
{
    // The upper bound is exclusive, so 7 gives "Record 0007" and 999 is the highest. Names may
    // repeat; clips are told apart by path.
    return fmt::format("Record {:04d}", wp::Runtime::Current().Rng().Range(0, 1000));
}

void RecordSaver::RecoverUnlisted()
{
    const auto folder = GetRuntime().GetPaths().persistentDataPath;
    for (const auto& file : wp::FileStore::ListFiles(folder)) {
        const std::string name = file.filename().string();
        // Skips files that Resolve would refuse and those the album already has.
        if (name.rfind("recording_", 0) != 0 || file.extension() != ".mp4" || IsListed(file.string()))
            continue;
        // Made only when the first unlisted file turns up, then shared by the rest.
        if (!_probe)
            _probe = std::make_unique<wp::VideoThumbnailer>(GetRuntime().Dispatcher());
        // Owned by this store: a probe still queued when it goes is dropped with it.
        _probe->Request(file, [this, file](wp::VideoStillResult still) {
            // The still itself is not used: getting one shows that the clip can be decoded. The
            // answer comes later, and AddRecord checks again for a clip listed meanwhile.
            if (still) {
                wp::Log::Info("Recovered a recording the album did not list: {} ({:.1f} s)", file.string(), still->duration);
                AddRecord(DefaultName(), file.string());
                return;
            }
            if (auto removed = wp::FileStore::RemoveAll(file))
                wp::Log::Warning("Removed a recording that cannot be played: {} ({})", file.string(), still.error());
            else
                wp::Log::Error("A recording that cannot be played ({}) cannot be removed: {} ({})", still.error(),
                    file.string(), removed.error());
        }, 16, 16);
    }
}
