#pragma once
#include "app/record/RecordData.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace wp {
class Button;
class Object;
class PixelTexture;
class RawImage;
class Runtime;
class Text;
struct VideoStill;
} // namespace wp

// One clip in the album: its name, a still picture from its first moment (decoded by the album's
// worker, not by a player of its own, and only while the row is near the album's view; until
// then the picture box shows its plain fill), a select button that opens it after the "select_record"
// interstitial and a download button that copies it into the gallery.
class RecordVideoItem : public wp::Component {
public:
    // The album the gallery copies go into.
    static constexpr const char* kGalleryAlbum = "ZuZivuDevezu";

    // What the item asks of its album, which gives these before SetData and outlives its items.
    struct AlbumHandlers {
        // A gallery copy is done (the copy's path): the album shows its note.
        std::function<void(const std::filesystem::path& copy)> savedToGallery;
    };

    wp::UiRef<wp::Text> _videoNameText;
    wp::UiRef<wp::RawImage> _previewImage;
    wp::UiRef<wp::Button> _selectButton;
    wp::UiRef<wp::Button> _downloadButton;
    std::function<void(const RecordData&)> _playVideo;
    RecordData _recordData;
    AlbumHandlers _album;

    void SetData(const RecordData& data, std::function<void(const RecordData&)> action);
    // Copies sourcePath into the gallery album as fileNameWithoutExtension + its extension (made a
    // safe file name); the album shows its note when the copy is done.
    void SaveVideo(const std::string& sourcePath, const std::string& fileNameWithoutExtension);
    // The still (or nothing, when the clip cannot be read: the picture stays empty).
    void ShowStill(const wp::VideoStill& still);
    bool HasStill() const;
    // Memory the still takes (RGBA), 0 without one.
    size_t StillBytes() const;
    // Gives the still up (the picture box shows its fill again); the album asks for it anew when
    // the row comes back near its view.
    void ReleaseStill();

    // The item layout: a card with the still on the left, the name and the gallery button.
    static wp::Object* Build(wp::Runtime& runtime, wp::Object* parent);

private:
    void OnSelect();
    void OnDownload();

    std::shared_ptr<wp::PixelTexture> _still;
};
