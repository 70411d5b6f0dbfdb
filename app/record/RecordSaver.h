#pragma once
#include "app/record/RecordContainer.h"
#include "engine/core/Component.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wp {
class VideoThumbnailer;
}

// The album's list of saved clips, kept in the preference "RecordData" as a RecordContainer.
// Loaded when the component is created; written after every addition (and again when the
// component is disabled once anything was added), so a kill never loses a saved clip. A stored
// value that cannot be read is kept aside under "RecordData.unreadable" before anything new is
// written, so the clips it named can still be recovered by hand.
//
// Every entry stands for a recording directly inside the recordings folder (the data folder),
// named "recording_….mp4": the stored path is resolved there by its file name, and the entry holds
// the canonical path of that file (so a moved or differently spelt data folder still finds its
// clips). An entry that names anything else (a missing clip, a file elsewhere, a link leading out
// of the folder) or a clip listed already is dropped from the list with a log line, so the album
// never opens or copies it.
//
// On its first frame it also looks for recordings in the data folder that the list does not name
// (the app died while recording, or while the clip waited for its name): one that plays is added
// under the default name, one that does not is deleted, each with a log line. Nothing the user
// made disappears silently.
class RecordSaver : public wp::Component {
public:
    RecordSaver();
    ~RecordSaver() override;

    static constexpr const char* _recordDataKey = "RecordData";
    static constexpr const char* kUnreadableKey = "RecordData.unreadable";

    void LoadData();
    void SaveData();
    void AddRecord(const std::string& name, const std::string& path);
    void AddRecord(RecordData recordData);

    const std::vector<RecordData>& Records() const { return _recordContainer.Records; }
    bool IsDataChanged() const { return _isDataChanged; }
    bool IsListed(const std::string& path) const;

    // "Record " and a random number from 0 to 999 in four digits ("Record 0042").
    static std::string DefaultName();

protected:
    void Awake() override { LoadData(); }
    void Start() override { RecoverUnlisted(); }
    void OnDisable() override;

private:
    void RecoverUnlisted();
    // The canonical path of the recording an entry names; nothing, with the reason, otherwise.
    std::optional<std::string> Resolve(const std::string& storedPath, std::string& reason) const;
    // Resolves record; false (logged) when it is to be dropped from the list.
    bool Admit(RecordData& record, const char* what) const;

    std::unique_ptr<wp::VideoThumbnailer> _probe;
    bool _isDataChanged { false };
    RecordContainer _recordContainer;
};
