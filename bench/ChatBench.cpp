// Main-thread costs of the chat: opening a full conversation, laying out a long chat list, and
// whole frames (step and drawing at 1080x1920 in the software renderer) of the home scene's long
// lists while they scroll: chat lists of 20, 200 and 2,000 rows and sound boards of 10, 100 and
// 1,000 songs. A list costs what its visible rows cost: the three sizes stay within 1.2x of each
// other in frame time and in memory.
#include "app/AppTemplates.h"
#include "app/chat/ChatPreviewUIItem.h"
#include "app/chat/ChatScreen.h"
#include "app/chat/SingleChatContent.h"
#include "app/data/ContentLoader.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/shell/UIManager.h"
#include "app/soundboard/MusicPlayerScreen.h"
#include "bench/BenchSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Localization.h"
#include "engine/render/DrawingServices.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "framework/AudioManager.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The home scene's pieces the chat screen stands on, over the built content.
struct ChatScene {
    wp::Runtime rt;
    UserData* user { nullptr };
    UIManager* ui { nullptr };
    ChatScreen* screen { nullptr };

    std::unique_ptr<wp::Renderer> renderer;
    std::unique_ptr<wp::DrawingServices> drawing;

    // fonts: text measured with the real fonts (and drawable), as in the app, instead of the
    // estimate a runtime without a renderer uses.
    explicit ChatScene(int conversations, bool fonts = false)
    {
        if (fonts) {
            renderer = wp::Renderer::ForSurface(540, 960);
            drawing = std::make_unique<wp::DrawingServices>(rt, *renderer);
        }
        wp::Log::SetConsoleEnabled(false);
        const fs::path content = fs::path(WP_BINARY_DIR) / "content";
        const fs::path data = fs::temp_directory_path() / "wobblepop-chat-bench";
        fs::remove_all(data);
        rt.GetPaths().persistentDataPath = data;
        rt.GetPaths().contentPath = content;
        rt.Prefs().Open(data / "prefs.json");
        auto localization = std::make_shared<wp::Localization>();
        (void)localization->LoadFile(content / "localization.json");
        rt.GetServices().Provide<wp::Localization>(localization);
        wp::UiSystem::Install(rt);
        RegisterAppTemplates(rt);
        auto loaded = ContentLoader::Load(content);
        rt.BeginConstruction();
        rt.CreateObject("AudioManager")->AddComponent<AudioManager>();
        wp::Object* holder = rt.CreateObject("DataManager");
        auto* manager = holder->AddComponent<DataManager>();
        manager->GameConfigsList = loaded.content.Configs();
        user = rt.CreateObject("UserData", holder)->AddComponent<UserData>();
        manager->GameDatasList = { user };
        wp::Object* canvasObject = rt.CreateObject("Canvas");
        auto* canvas = canvasObject->AddComponent<wp::Canvas>();
        std::vector<wp::Object*> layers;
        for (const char* name : { "Screen", "Popup", "AlwaysOnTop" }) {
            wp::Object* layer = rt.CreateObject(name, canvasObject);
            layer->GetTransform().StretchToParent();
            layers.push_back(layer);
        }
        ui = canvasObject->AddComponent<UIManager>();
        ui->SetCanvas(canvas);
        ui->SetLayerContainers(layers);
        rt.EndConstruction();
        Frames(2);
        auto& history = user->UserSaveData().ChatHistory;
        for (int i = 0; i < conversations; ++i) {
            ChatHistoryItem item;
            item.CharacterIndex = i % 9;
            for (int m = 0; m < ChatHistoryItem::MAX_MESSAGE; ++m)
                item.AddNewMessage("A line of the conversation, long enough to wrap once", true, m % 2 == 0);
            history.push_back(item);
        }
        screen = ui->GetScreen<ChatScreen>();
        screen->OnShow();
        screen->StopSendNewChat();
        Frames(2);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    ~ChatScene()
    {
        drawing.reset();
        renderer.reset();
    }
};

// A conversation of 20 messages none of which was set before (the text cache has none of them).
ChatHistoryItem FreshConversation(int n)
{
    ChatHistoryItem item;
    for (int m = 0; m < ChatHistoryItem::MAX_MESSAGE; ++m)
        item.AddNewMessage(fmt::format("Line {} of talk {}, long enough to wrap once on a phone 🎉", m, n), true, m % 2 == 0);
    return item;
}

// Opening a conversation of 20 messages with its 10 suggestions, and the layout pass that
// measures the new bubbles (the 0.05 s re-layout included).
void BM_OpenConversation(benchmark::State& state)
{
    ChatScene scene(1);
    auto* content = scene.screen->_singleChatContent.Get();
    scene.screen->ShowSingleChat();
    auto* ui = wp::UiSystem::Find(scene.rt);
    for (auto _ : state) {
        content->SetChatData(scene.user->UserSaveData().ChatHistory[0]);
        ui->ForceRebuildLayoutImmediate(*content->_chatContainer.Get());
        ui->ForceRebuildLayoutImmediate(*content->_selectionContainer.Get());
    }
}
BENCHMARK(BM_OpenConversation)->Unit(benchmark::kMicrosecond);

// The same with the real fonts: every message is new text (measured, wrapped and, with the
// argument 1, drawn in one frame at 540x960).
void BM_OpenConversationWithFonts(benchmark::State& state)
{
    ChatScene scene(1, true);
    auto* content = scene.screen->_singleChatContent.Get();
    scene.screen->ShowSingleChat();
    auto* ui = wp::UiSystem::Find(scene.rt);
    const bool draw = state.range(0) != 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChatHistoryItem item = FreshConversation(++n);
        state.ResumeTiming();
        content->SetChatData(item);
        ui->ForceRebuildLayoutImmediate(*content->_chatContainer.Get());
        ui->ForceRebuildLayoutImmediate(*content->_selectionContainer.Get());
        if (draw)
            scene.drawing->Frames().Draw(scene.rt);
    }
}
BENCHMARK(BM_OpenConversationWithFonts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame's layout of a chat list of 200 rows while it scrolls.
void BM_ChatListLayout200(benchmark::State& state)
{
    ChatScene scene(200);
    auto* ui = wp::UiSystem::Find(scene.rt);
    wp::Object* list = scene.screen->_listContainer.Get();
    // The ScrollRect is looked up on the list's direct parent, so this breaks if another object is
    // put between the two in the chat screen's template.
    auto* scroll = list->Parent()->GetComponent<wp::ScrollRect>();
    float position = 1;
    for (auto _ : state) {
        // Sweeps from 1 down towards 0 in steps of 0.01 and then jumps back to 1, about 100
        // iterations a sweep. Repeated float subtraction may miss 0 exactly, so the test is <= and
        // not ==.
        position = position <= 0 ? 1 : position - 0.01f;
        scroll->SetVerticalNormalizedPosition(position);
        // Forced by hand because the loop steps no frames; only the list is laid out, not the rest
        // of the screen.
        ui->ForceRebuildLayoutImmediate(*list);
    }
}
BENCHMARK(BM_ChatListLayout200)->Unit(benchmark::kMicrosecond);

// The same list measured with the real fonts, and drawn each frame with the argument 1.
void BM_ChatListLayout200WithFonts(benchmark::State& state)
{
    ChatScene scene(200, true);
    auto* ui = wp::UiSystem::Find(scene.rt);
    wp::Object* list = scene.screen->_listContainer.Get();
    auto* scroll = list->Parent()->GetComponent<wp::ScrollRect>();
    const bool draw = state.range(0) != 0;
    float position = 1;
    for (auto _ : state) {
        position = position <= 0 ? 1 : position - 0.01f;
        scroll->SetVerticalNormalizedPosition(position);
        ui->ForceRebuildLayoutImmediate(*list);
        if (draw)
            scene.drawing->Frames().Draw(scene.rt);
    }
}
BENCHMARK(BM_ChatListLayout200WithFonts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Frames of a list scrolling at a steady speed, turning at its ends, each a step and a drawing, in a child
// process of its own so that its memory is the list's alone (resident memory after the frames,
// the process's start taken off). build makes the scene and returns its scroll view.
wp::bench::ChildFigures ListFrames(const std::function<wp::ScrollRect*(std::unique_ptr<ChatScene>&)>& build)
{
    return wp::bench::InChild([&build] {
        const double startMB = wp::bench::StatusMB(::getpid(), "VmRSS:");
        std::unique_ptr<ChatScene> scene;
        wp::ScrollRect* scroll = build(scene);
        auto renderer = wp::Renderer::ForSurface(1080, 1920);
        wp::FrameRenderer frames(*renderer);
        std::vector<double> ms;
        // The same speed on the screen for every length (30 units a frame, a quick flick), turning
        // at either end.
        scene->Frames(1);
        const float content = wp::RectTransformUtility::Geometry(*scroll->Content()).rect.h;
        const float view = wp::RectTransformUtility::Geometry(*scroll->Viewport()).rect.h;
        float position = 1, step = -30 / std::max(30.f, content - view);
        for (int i = 0; i < 260; ++i) {
            position += step;
            if (position <= 0 || position >= 1)
                step = -step;
            auto start = std::chrono::steady_clock::now();
            scroll->SetVerticalNormalizedPosition(std::clamp(position, 0.f, 1.f));
            scene->Frames(1);
            frames.Draw(scene->rt);
            if (i >= 60) // the pictures and texts of the rows met so far are loaded
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return wp::bench::ChildFigures { wp::bench::Percentile(ms, 0.5), wp::bench::Percentile(ms, 0.99),
            wp::bench::StatusMB(::getpid(), "VmRSS:") - startMB, static_cast<double>(frames.LastStats().ui.drawn) };
    });
}

void ListCounters(benchmark::State& state, const wp::bench::ChildFigures& figures)
{
    state.counters["frame_p50_ms"] = figures.p50;
    state.counters["frame_p99_ms"] = figures.p99;
    state.counters["memory_MB"] = figures.memoryMB;
    state.counters["drawn"] = figures.drawn;
}

void BM_ChatListFrame(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    wp::bench::ChildFigures figures;
    for (auto _ : state)
        figures = ListFrames([rows](std::unique_ptr<ChatScene>& scene) {
            scene = std::make_unique<ChatScene>(rows);
            return scene->screen->_listContainer.Get()->Parent()->GetComponent<wp::ScrollRect>();
        });
    ListCounters(state, figures);
}
BENCHMARK(BM_ChatListFrame)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

// The sound board with N songs of the built content (the free ones, one picture for all).
void BM_SoundBoardFrame(benchmark::State& state)
{
    const int songs = static_cast<int>(state.range(0));
    wp::bench::ChildFigures figures;
    for (auto _ : state)
        figures = ListFrames([songs](std::unique_ptr<ChatScene>& scene) {
            scene = std::make_unique<ChatScene>(0);
            scene->screen->OnHide();
            auto* board = scene->ui->GetScreen<MusicPlayerSpace::MusicPlayerScreen>();
            const char* clips[] = { "Knock_Knock_Beat.wav", "Stomp_Stomp.wav", "Bubble_Walk.wav" };
            std::vector<AudioClipContent> entries;
            for (int i = 0; i < songs; ++i)
                entries.push_back({ "Song " + std::to_string(i), true, i, clips[i % 3], "sb_knock_knock_beat.png" });
            board->LoadData(AudioClipConfig(entries));
            board->OnShow();
            scene->Frames(2);
            return board->_scollRect.Get();
        });
    ListCounters(state, figures);
}
BENCHMARK(BM_SoundBoardFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);


} // namespace
