#include "app/record/AlbumRecordScreen.h"
#include "app/record/RecordShowerScreen.h"
#include "app/record/RecordVideoItem.h"
#include "app/record/RecordViews.h"
#include "app/feed/PlayVideoButton.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/VideoPlayer.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/FolderGallery.h"
#include "engine/platform/Knobs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "tests/app/shell/ShellTestRig.h"
#include "tests/support/Ffprobe.h"
#include "tests/support/Settle.h"
#include "app/shell/AdCover.h"
#include "app/shell/UiBuild.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"


namespace {

namespace fs = std::filesystem;

// A clip as the recorder writes it: 0.5 s of a flat colour (with its silent sound track, or, as
// clips were recorded before they had sound, without one).
fs::path MakeClip(const fs::path& folder, const std::string& stem, uint8_t shade, bool sound = true)
{
    wp::MainThreadDispatcher dispatcher;
    std::optional<wp::Mp4RecordingResult> done;
    {
        wp::Mp4Recorder recorder(dispatcher, { .waitForFreeFrame = true, .sound = sound });
        recorder.Start(folder, stem, nullptr);
        for (int i = 0; i < 15; ++i) {
            auto* frame = recorder.AcquireFrame();
            std::fill(frame->begin(), frame->end(), shade);
            recorder.SubmitFrame(frame, i / 30.0);
        }
        recorder.Finish([&](const wp::Mp4RecordingResult& r) { done = r; });
        EXPECT_TRUE(wp::test::DrainUntil(dispatcher, [&] { return done.has_value(); }));
    }
    return done->path;
}

struct AlbumRig : ::testing::Test {
    shelltest::ShellRig rig;
    wp::Knobs knobs;
    AlbumRecordScreen* album { nullptr };
    RecordShowerScreen* viewer { nullptr };
    fs::path galleryRoot;

    void SetUp() override
    {
        RecordViews::Register(rig.rt);
        galleryRoot = rig.data.path / "gallery";
        // The gallery gets a pointer to the knobs, so a test can still change the outcome of a
        // save after this setup.
        rig.rt.GetServices().Provide<wp::Gallery>(
            std::make_shared<wp::FolderGallery>(galleryRoot, rig.rt.Dispatcher(), rig.rt.Events(), &knobs));
        rig.Frames(2);
        // Straight to the album: the intro the home scene opens with is not part of this.
        rig.ui->HidePopup<IntroPopup>();
        album = rig.ui->GetScreen<AlbumRecordScreen>();
        viewer = rig.ui->GetScreen<RecordShowerScreen>();
        ASSERT_TRUE(album && viewer);
        rig.ui->ShowScreen<AlbumRecordScreen>();
    }

    // Frames until the workers (stills, gallery copies, decoding) have reported back; Settle's
    // bound is for a hung worker, not a busy machine.
    void Settle()
    {
        rig.Frames(2);
        EXPECT_TRUE(wp::test::Settle(rig.rt, [&] { rig.Frames(1); }, [&] { return rig.rt.Dispatcher().PendingWork() == 0; }));
    }

    std::vector<std::string> GalleryFiles()
    {
        std::vector<std::string> names;
        for (const auto& f : wp::FileStore::ListFiles(galleryRoot / "ZuZivuDevezu"))
            names.push_back(f.filename().string());
        return names;
    }
};

TEST_F(AlbumRig, ListsEveryClipOldestFirstWithItsStill)
{
    auto first = MakeClip(rig.data.path, "recording_a", 40);
    auto second = MakeClip(rig.data.path, "recording_b", 200);
    // Two clips share a name and the middle one has no file, so the items must follow the list
    // entry by entry, without merging names or dropping the missing one.
    album->SetData({ { "first clip", first.string() }, { "gone", (rig.data.path / "recording_gone.mp4").string() },
        { "first clip", second.string() } });
    Settle();
    const auto& items = album->Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->_videoNameText->GetText(), "first clip");
    EXPECT_EQ(items[1]->_videoNameText->GetText(), "gone");
    EXPECT_EQ(items[2]->_videoNameText->GetText(), "first clip");
    EXPECT_TRUE(items[0]->HasStill());
    EXPECT_FALSE(items[1]->HasStill()); // its picture stays empty
    EXPECT_TRUE(items[2]->HasStill());
    EXPECT_EQ(items[0]->GetObject()->Name(), "_recordVideoItemTemplate (0)");
    EXPECT_FALSE(rig.Find("_emptyNote")->ActiveSelf());

    // An empty list leaves the items as they were; a new list replaces them.
    album->SetData({});
    rig.Frames(1);
    EXPECT_EQ(album->Items().size(), 3u);
    album->SetData({ { "only", first.string() } });
    rig.Frames(1);
    ASSERT_EQ(album->Items().size(), 1u);
    // Counting the children shows that the three old item objects have left the scene, and not
    // just the album's own list.
    EXPECT_EQ(album->_content->Children().size(), 1u);
}

TEST_F(AlbumRig, AnEmptyAlbumSaysSo)
{
    album->SetData({});
    EXPECT_TRUE(rig.Find("_emptyNote")->ActiveSelf());
}

TEST_F(AlbumRig, GalleryCopiesGetSafeNamesAndTheNoteGrowsStaysAndFades)
{
    auto clip = MakeClip(rig.data.path, "recording_a", 90);
    album->SetData({ { "my clip ", clip.string() }, { "my clip ", clip.string() }, { "../x", clip.string() },
        { "a/b", clip.string() } });
    Settle();
    // Three cards fit the screen; the fourth would need a scroll, so it is asked for directly.
    for (size_t i = 0; i < 3; ++i)
        rig.Tap(album->Items()[i]->_downloadButton.Get());
    album->Items()[3]->SaveVideo(clip.string(), "a/b");
    Settle();
    auto names = GalleryFiles();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "ab.mp4", "my clip (1).mp4", "my clip.mp4", "x.mp4" }));
    EXPECT_EQ(rig.rt.Events().OfKind("gallery").size(), 4u);

    // The note of one save, on its own.
    album->ShowNotificationDownloadedSuccess();
    wp::Object* note = album->_notiPanel->GetObject();
    EXPECT_EQ(note->GetTransform().localScale.x, 0.f);
    rig.Seconds(0.25);
    EXPECT_GT(note->GetTransform().localScale.x, 0.5f);
    EXPECT_LT(note->GetTransform().localScale.x, 1.f);
    rig.Seconds(0.5);
    EXPECT_FLOAT_EQ(note->GetTransform().localScale.x, 1.f);
    EXPECT_FLOAT_EQ(album->_notiPanel->Alpha(), 1.f);
    rig.Seconds(0.75); // 1.5 s: half way out
    EXPECT_GT(album->_notiPanel->Alpha(), 0.05f);
    EXPECT_LT(album->_notiPanel->Alpha(), 0.95f);
    rig.Seconds(0.6);
    EXPECT_FLOAT_EQ(album->_notiPanel->Alpha(), 0.f);
}

TEST_F(AlbumRig, AFailedOrImpossibleSaveShowsNoNote)
{
    auto clip = MakeClip(rig.data.path, "recording_a", 90);
    const auto missing = (rig.data.path / "recording_gone.mp4").string();
    album->SetData({ { "kept", clip.string() }, { "gone", missing } });
    Settle();
    knobs.Set("gallery.result", "error");
    const auto since = wp::Log::Next();
    rig.Tap(album->Items()[0]->_downloadButton.Get());
    rig.Tap(album->Items()[1]->_downloadButton.Get());
    Settle();
    EXPECT_TRUE(wp::Log::Contains("Video not found at path: " + missing, since));
    EXPECT_TRUE(GalleryFiles().empty());
    ASSERT_EQ(rig.rt.Events().OfKind("gallery").size(), 1u);
    EXPECT_EQ(rig.rt.Events().OfKind("gallery")[0]["ok"], false);
    EXPECT_FLOAT_EQ(album->_notiPanel->Alpha(), 0.f);
}

TEST_F(AlbumRig, TheViewerOpensOnAStillAndPlaysOnlyWhenAsked)
{
    auto clip = MakeClip(rig.data.path, "recording_a", 120);
    album->SetData({ { "dance", clip.string() } });
    Settle();
    rig.Tap(album->Items()[0]->_selectButton.Get());
    Settle();
    EXPECT_FALSE(album->IsShowing());
    ASSERT_TRUE(viewer->IsShowing());
    EXPECT_EQ(viewer->_videoNameText->GetText(), "dance");
    rig.Seconds(0.3);
    EXPECT_TRUE(viewer->_videoPlayer->IsPrepared());
    EXPECT_FALSE(viewer->_videoPlayer->IsPlaying());
    EXPECT_EQ(viewer->_previewImage->Texture(), viewer->_videoPlayer->Texture());
    rig.Tap(viewer->_playVideoButton->GetObject());
    EXPECT_TRUE(viewer->_videoPlayer->IsPlaying());

    rig.Tap(viewer->_backButton.Get());
    EXPECT_TRUE(album->IsShowing());
    EXPECT_FALSE(viewer->IsShowing());
    EXPECT_FALSE(viewer->_videoPlayer->IsPlaying()); // nothing sounds behind the album
}

// Clips with their sound track and clips from before sound was recorded both play in the viewer;
// the sound goes out through the player's own source.
TEST_F(AlbumRig, ClipsWithAndWithoutASoundTrackPlayInTheViewer)
{
    for (const bool sound : { true, false }) {
        SCOPED_TRACE(sound ? "with sound" : "recorded before sound");
        auto clip = MakeClip(rig.data.path, sound ? "recording_s" : "recording_n", 120, sound);
        EXPECT_EQ(wp::test::Probe(clip).audioStreams, sound ? 1 : 0);
        album->SetData({ { "dance", clip.string() } });
        Settle();
        rig.Tap(album->Items()[0]->_selectButton.Get());
        Settle();
        rig.Seconds(0.3);
        ASSERT_TRUE(viewer->IsShowing());
        ASSERT_TRUE(viewer->_videoPlayer->IsPrepared());
        rig.Tap(viewer->_playVideoButton->GetObject());
        rig.Seconds(0.1);
        EXPECT_TRUE(viewer->_videoPlayer->IsPlaying());
        auto* audio = viewer->_videoPlayer->Audio();
        EXPECT_EQ(audio && audio->IsPlaying(), sound);
        rig.Tap(viewer->_backButton.Get());
        Settle();
    }
}

TEST_F(AlbumRig, AHiddenViewerHoldsNoPicturesAndShowsTheClipAgainWhenReopened)
{
    auto clip = MakeClip(rig.data.path, "recording_a", 120);
    album->SetData({ { "dance", clip.string() } });
    Settle();
    auto* player = viewer->_videoPlayer.Get();
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        rig.Tap(album->Items()[0]->_selectButton.Get());
        Settle();
        rig.Seconds(0.3);
        ASSERT_TRUE(viewer->IsShowing());
        ASSERT_NE(player->Texture()->Frame(), nullptr) << "the clip's first picture is up";
        EXPECT_GT(player->BufferedPictureBytes(), 0u);

        rig.Tap(viewer->_backButton.Get());
        Settle();
        EXPECT_FALSE(viewer->IsShowing());
        EXPECT_FALSE(player->IsPrepared()) << "no decoder behind the album";
        EXPECT_EQ(player->BufferedPictureBytes(), 0u);
        EXPECT_EQ(player->Texture()->Frame(), nullptr) << "nor the picture it showed";
    }
}

// A long album: 60 copies of one clip. It opens on placeholders, decodes stills only for the
// rows in the view and a row or two beyond, at the picture box's size on the screen, and keeps to
// its budget from one end of the list to the other; a still given up comes back with its row.
TEST_F(AlbumRig, StillsAreDecodedForRowsNearTheViewAtTheirShownSizeAndKeepToTheBudget)
{
    const auto clip = MakeClip(rig.data.path, "recording_src", 120);
    std::vector<RecordData> clips;
    for (int i = 0; i < 60; ++i) {
        const auto copy = rig.data.path / ("recording_" + std::to_string(i) + ".mp4");
        fs::copy_file(clip, copy);
        clips.push_back({ "clip " + std::to_string(i), copy.string() });
    }
    const float scale = wp::UiSystem::Install(rig.rt).ScaleFactor();
    const wp::Rect view = wp::RectTransformUtility::CanvasRect(*rig.Find("Scroll"));
    auto nearView = [&](RecordVideoItem* item, float rows) {
        const wp::Rect r = wp::RectTransformUtility::CanvasRect(*item->GetObject());
        return r.y + r.h >= view.y - rows * r.h && r.y <= view.y + view.h + rows * r.h;
    };
    auto inView = [&](RecordVideoItem* item) { return nearView(item, 0); };

    album->SetData(clips);
    // The album goes up on its placeholders: the decodes are on their way, none has landed (they
    // land only through the main thread's dispatcher, in a frame).
    const auto& items = album->Items();
    ASSERT_EQ(items.size(), 60u);
    EXPECT_FALSE(items[0]->HasStill());
    EXPECT_EQ(items[0]->_previewImage->Texture(), nullptr);
    EXPECT_GT(album->StillsDecoding(), 0u);
    EXPECT_LT(album->StillsDecoding(), 10u);
    Settle();

    // Only rows near the view have stills, those in it all of them, at the box's size in pixels.
    size_t held = 0;
    for (auto* item : items) {
        if (inView(item))
            EXPECT_TRUE(item->HasStill()) << item->GetObject()->Name();
        if (item->HasStill()) {
            ++held;
            EXPECT_TRUE(nearView(item, 2)) << item->GetObject()->Name();
        }
    }
    EXPECT_GE(held, 3u);
    EXPECT_LE(held, 9u);
    const wp::Rect box = wp::RectTransformUtility::CanvasRect(*items[0]->_previewImage->GetObject());
    ASSERT_TRUE(items[0]->_previewImage->Texture());
    EXPECT_EQ(items[0]->_previewImage->Texture()->Width(), static_cast<int>(std::lround(box.w * scale)));
    EXPECT_EQ(items[0]->_previewImage->Texture()->Height(), static_cast<int>(std::lround(box.h * scale)));
    const size_t stillBytes = items[0]->StillBytes();
    EXPECT_EQ(stillBytes, static_cast<size_t>(items[0]->_previewImage->Texture()->Width()) * items[0]->_previewImage->Texture()->Height() * 4);

    // Room for a dozen stills: scrolling end to end and back never holds more.
    const size_t budget = stillBytes * 12;
    album->SetStillBudgetBytes(budget);
    auto* scroll = rig.Find("Scroll")->GetComponent<wp::ScrollRect>();
    size_t most = 0;
    for (int step = 0; step <= 40; ++step) {
        const float at = step <= 20 ? 1.f - step / 20.f : (step - 20) / 20.f;
        scroll->SetVerticalNormalizedPosition(at);
        Settle();
        most = std::max(most, album->StillBytes());
        EXPECT_LE(album->StillBytes(), budget) << "at " << at;
        for (auto* item : items)
            if (inView(item))
                EXPECT_TRUE(item->HasStill()) << item->GetObject()->Name() << " at " << at;
        if (step == 20) {
            EXPECT_FALSE(items[0]->HasStill()) << "the farthest went first";
            EXPECT_TRUE(items.back()->HasStill());
        }
    }
    EXPECT_GT(most, stillBytes * 6) << "stills of rows scrolled away stay while there is room";
    EXPECT_TRUE(items[0]->HasStill()) << "decoded again when its row came back";

    // A window twice the size: the stills in reach are made again at the new size.
    const wp::Vec2 screen = wp::UiSystem::Install(rig.rt).ScreenSize();
    wp::UiSystem::Install(rig.rt).SetScreenSize(static_cast<int>(screen.x * 2), static_cast<int>(screen.y * 2));
    Settle();
    ASSERT_TRUE(items[0]->HasStill());
    EXPECT_EQ(items[0]->_previewImage->Texture()->Width(), static_cast<int>(std::lround(box.w * scale * 2)));
    wp::UiSystem::Install(rig.rt).SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
}

TEST_F(AlbumRig, AMissingFileInTheViewerIsLoggedAndCannotBePlayed)
{
    const auto missing = (rig.data.path / "recording_gone.mp4").string();
    const auto since = wp::Log::Next();
    // The viewer is opened directly and then given its data, in place of the album's tap on an
    // item.
    rig.ui->ShowScreen<RecordShowerScreen>();
    viewer->SetData({ "gone", missing });
    rig.Seconds(0.3);
    EXPECT_TRUE(wp::Log::Contains("Video not found at path: " + missing, since));
    EXPECT_EQ(viewer->_videoNameText->GetText(), "gone");
    rig.Tap(viewer->_playVideoButton->GetObject());
    EXPECT_FALSE(viewer->_videoPlayer->IsPlaying());
}

} // namespace

// The album opens the collapsible MREC: its close button sits above the MREC's top right corner,
// where a clip's download button would be. The list ends above both, so every download button
// can be scrolled into reach and takes its tap.
TEST_F(AlbumRig, TheListEndsAboveTheCollapsibleMrecAndItsCloseButton)
{
    wp::Object* ads = rig.rt.CreateObject("AdViews");
    ads->AddComponent<wp::Canvas>()->SetSortingOrder(30500);
    wp::Object* mrec = UiBuild::Child(ads, "MREC");
    UiBuild::PlaceTopLeft(mrec, 90, 1170, 900, 750);
    UiBuild::AddFill(mrec, UiBuild::Hex(0xff6600));
    wp::Object* close = UiBuild::Child(ads, "Close");
    UiBuild::PlaceTopLeft(close, 894, 1066, 96, 96);
    UiBuild::AddFill(close, UiBuild::Hex(0x222222));
    close->AddComponent<wp::Button>();
    AdCover::Of(rig.rt).AddView(mrec);
    AdCover::Of(rig.rt).AddView(close, 44);

    std::vector<RecordData> clips;
    for (int i = 0; i < 8; ++i)
        clips.push_back({ "clip " + std::to_string(i), MakeClip(rig.data.path, "recording_" + std::to_string(i), 40).string() });
    album->SetData(clips);
    Settle();
    const wp::Rect list = wp::RectTransformUtility::CanvasRect(*rig.Find("Scroll"));
    EXPECT_LE(list.y + list.h, 1066 - 44);

    auto* scroll = rig.Find("Scroll")->GetComponent<wp::ScrollRect>();
    for (float at : { 1.f, 0.5f, 0.f }) {
        scroll->SetVerticalNormalizedPosition(at);
        rig.Frames(2);
        for (auto* item : album->Items()) {
            wp::Object* download = item->_downloadButton->GetObject();
            const wp::Rect r = wp::RectTransformUtility::CanvasRect(*download);
            if (r.y + r.h / 2 < list.y || r.y + r.h / 2 > list.y + list.h)
                continue; // scrolled out of the list
            EXPECT_EQ(wp::UiSystem::Install(rig.rt).Input().PressTargetAt(r.Center()), download) << download->Path();
        }
    }
    scroll->SetVerticalNormalizedPosition(0);
    rig.Frames(2);
    const wp::Rect last = wp::RectTransformUtility::CanvasRect(*album->Items().back()->_downloadButton->GetObject());
    EXPECT_LE(last.y + last.h, list.y + list.h) << "the last one scrolls into reach";
}
