/*
 * Fills one clip card, answers its two buttons and holds the still shown on it. Build lays the
 * card out with a transparent picture; SetData then gives it a clip and wires the buttons, so a
 * tap does nothing before that call. Selecting passes a copy of the clip to the action by way of
 * the ads, and downloading sends the file to the gallery service. The still comes and goes
 * separately through ShowStill and ReleaseStill, and the picture's alpha follows it.
 */
#include "app/record/RecordVideoItem.h"

#include "app/ads/AdsManager.h"
#include "app/record/RecordSaver.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/RoundedBox.h"
#include "app/shell/UiBuild.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoThumbnailer.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/Gallery.h"
#include "engine/ui/Button.h"
#include "engine/ui/GeneratedTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PixelTexture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <filesystem>

namespace {

constexpr float kCardWidth = 1000;
constexpr float kCardHeight = 360;
// A 9:16 still: placed 20 from the top, it leaves 20 below it in the card (20 + 320 + 20 = 360).
constexpr float kStillW = 180;
constexpr float kStillH = 320;

} // namespace

void RecordVideoItem::SetData(const RecordData& data, std::function<void(const RecordData&)> action)
{
    _recordData = data;
    if (_videoNameText)
        _videoNameText->SetText(data.Name);
    _playVideo = std::move(action);
    auto bind = [this](wp::Button* button, void (RecordVideoItem::*handler)()) {
        if (!button)
            return;
        // SetData may run again on the same row: without this, one tap would run the handler once
        // per call.
        button->onClick.RemoveAllListeners();
        // The button dies with this item, and the item with its listeners.
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_selectButton.Get(), &RecordVideoItem::OnSelect);
    bind(_downloadButton.Get(), &RecordVideoItem::OnDownload);
}

void RecordVideoItem::ShowStill(const wp::VideoStill& still)
{
    // An empty still changes nothing, so a picture already showing stays.
    if (still.rgba.empty() || !_previewImage)
        return;
    // Later stills refill the same texture object; a new one is made only for the first still or
    // after ReleaseStill.
    if (!_still)
        _still = std::make_shared<wp::PixelTexture>();
    _still->SetPixels(still.width, still.height, still.rgba.data());
    _previewImage->SetTexture(_still);
    // Build and ReleaseStill leave the picture at alpha 0, where the still would not be seen.
    _previewImage->SetColor({ 1, 1, 1, 1 });
}

bool RecordVideoItem::HasStill() const { return _still && _still->Width() > 0; }

size_t RecordVideoItem::StillBytes() const
{
    // Four bytes a pixel, widened before multiplying: a 180 x 320 still counts 230400.
    return HasStill() ? static_cast<size_t>(_still->Width()) * static_cast<size_t>(_still->Height()) * 4 : 0;
}

void RecordVideoItem::ReleaseStill()
{
    _still.reset();
    if (!_previewImage)
        return;
    _previewImage->SetTexture(nullptr);
    // Transparent again, so the frame's fill behind it shows.
    _previewImage->SetColor({ 1, 1, 1, 0 });
}

void RecordVideoItem::OnSelect()
{
    ClickFeedback::Sound();
    // The item may be rebuilt while the interstitial shows; the album's handler outlives it.
    auto open = [action = _playVideo, data = _recordData] {
        if (action)
            action(data);
    };
    // With no ads manager the clip opens directly, so the tap still leads somewhere.
    if (auto* ads = AdsManager::Find())
        ads->ShowAdUnit(open, "select_record");
    else
        open();
}

void RecordVideoItem::OnDownload()
{
    ClickFeedback::Sound();
    SaveVideo(_recordData.Path, _recordData.Name);
}

// A missing file or gallery is logged and ends the call without an answer to the album, and a
// failed copy leaves savedToGallery uncalled too. The callback holds its own copy of that handler,
// so the answer needs nothing from this item.
void RecordVideoItem::SaveVideo(const std::string& sourcePath, const std::string& fileNameWithoutExtension)
{
    if (!wp::FileStore::IsFile(sourcePath)) {
        wp::Log::Error("Video not found at path: {}", sourcePath);
        return;
    }
    auto* gallery = GetRuntime().GetServices().Find<wp::Gallery>();
    if (!gallery) {
        wp::Log::Error("Video not saved: this device has no gallery");
        return;
    }
    // The extension keeps its dot: "a.mp4" gives ".mp4".
    const std::string extension = std::filesystem::path(sourcePath).extension().string();
    const std::string fileName = wp::GalleryFileName(fileNameWithoutExtension, extension, RecordSaver::DefaultName());
    // Registered views live for the whole run, so the album's handler may run in the answer.
    gallery->SaveVideo(sourcePath, kGalleryAlbum, fileName, [saved = _album.savedToGallery](const wp::GallerySaveResult& r) {
        if (r && saved)
            saved(*r);
    });
}

wp::Object* RecordVideoItem::Build(wp::Runtime& runtime, wp::Object* parent)
{
    wp::Object* root = runtime.CreateObject("_recordVideoItemTemplate", parent);
    auto* size = root->AddComponent<wp::LayoutElement>();
    size->SetPreferredHeight(kCardHeight);
    // The whole card opens the clip; the gallery button sits on top of it.
    auto card = RoundedBox::Texture(static_cast<int>(kCardWidth), static_cast<int>(kCardHeight), 40, 0xffffff, 0xf3eefc,
        0xd9cff0, 4, 10);
    auto* select = UiBuild::AddBackgroundButton(root, card);
    auto* item = root->AddComponent<RecordVideoItem>();
    item->_selectButton = select;

    wp::Object* frame = UiBuild::Child(root, "Frame");
    UiBuild::PlaceTopLeft(frame, 20, 20, kStillW, kStillH);
    UiBuild::AddFill(frame, UiBuild::Hex(0x2a1d48));
    // Frame and still lie over the card's button; letting touches through keeps a tap on the
    // picture a tap on the card.
    UiBuild::ClickThrough(frame);
    wp::Object* still = UiBuild::Child(frame, "_previewImage");
    auto* preview = still->AddComponent<wp::RawImage>();
    preview->SetColor({ 1, 1, 1, 0 });
    item->_previewImage = preview;
    UiBuild::ClickThrough(still);

    item->_videoNameText = UiBuild::AddLabel(root, "_videoNameText", 240, 40, 560, 280, "", 48, 30,
        UiBuild::Hex(0x3a2a5c), wp::TextAnchor::MiddleLeft);

    // x = 1000 - 40 - 140 = 820 and y = (360 - 140) / 2 = 110; the name label ends at 240 + 560 =
    // 800, clear of the button.
    item->_downloadButton = UiBuild::IconButton(root, "_downloadButton", "btn_save", kCardWidth - 40 - 140,
        (kCardHeight - 140) / 2, 140);
    return root;
}
