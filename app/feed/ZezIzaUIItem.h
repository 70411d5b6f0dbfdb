#pragma once
#include "app/data/ZezIzaVideoConfigItem.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <optional>
#include <string>

namespace wp {
class Button;
class Image;
class Object;
class Runtime;
class Text;
} // namespace wp

// One video of the feed list: its thumbnail, its name, the lock over a locked video and a
// "not downloaded yet" mark over a server-only video the store does not hold yet. The screen
// binds the thumbnail's button to play and the lock's button to unlock-and-play.
class ZezIzaUIItem : public wp::Component {
public:
    wp::UiRef<wp::Image> _imgThumbnail;
    wp::UiRef<wp::Text> _txtVideoName;
    wp::UiRef<wp::Object> _goLock;
    // Touch targets: the thumbnail (play) and the lock (unlock, then play).
    wp::UiRef<wp::Button> _btnPlay;
    wp::UiRef<wp::Button> _btnUnlock;
    wp::UiRef<wp::Object> _goNotDownloaded;

    // No record: hides the item. Otherwise shows it with the record's picture and name and the
    // lock by the lock rule (marked locked in the table and not unlocked by the user).
    void SetData(const ZezIzaVideoConfigItem* record);
    void Unlock();
    // Shows or hides the lock over the picture.
    void ShowLock(bool locked);
    bool IsLock() const;
    const std::optional<ZezIzaVideoConfigItem>& Data() const { return _cachedData; }
    // Shows the "not downloaded yet" mark while a server-only video is missing from the store.
    void RefreshDownloadState();
    // As of the last SetData or RefreshDownloadState.
    bool IsDownloaded() const { return _downloaded; }

    // The name as a person reads it: no extension, "_" as spaces.
    static std::string DisplayName(const std::string& clipName);
    // The lock rule.
    static bool IsLocked(const ZezIzaVideoConfigItem& record);
    // Whether the record's video can be played now (shipped, or in the store).
    static bool IsAvailable(const ZezIzaVideoConfigItem& record);

    // The item template ("_cellItem").
    static wp::Object* Build(wp::Runtime& runtime, wp::Object* parent);
    static constexpr float kWidth = 300;
    static constexpr float kThumbHeight = 533;
    static constexpr float kHeight = 610;

private:
    std::optional<ZezIzaVideoConfigItem> _cachedData;
    bool _downloaded { false };
};
