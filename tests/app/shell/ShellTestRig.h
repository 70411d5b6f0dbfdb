/*
 * Builds a small home scene in a real runtime and gives tests the handles to drive it and to read
 * back what happened. The constructor sets up paths and services first, then creates and joins the
 * objects; no frame runs until a test asks for one. Input goes in as touches, and results are read
 * from the runtime's event list, filtered by kind and by a starting number that tests take from
 * Events().Next().
 */
#pragma once
#include "app/ads/AnalyticsManager.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/feed/CannotZezizaPopupView.h"
#include "app/record/RecordManager.h"
#include "app/shell/VibrationManager.h"
#include "app/home/GameController.h"
#include "app/home/HomeScreen.h"
#include "app/home/HomeScreenView.h"
#include "app/home/IntroPopup.h"
#include "app/home/IntroPopupView.h"
#include "app/shell/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventHaptics.h"
#include "engine/platform/JsonLinesAnalytics.h"
#include "engine/platform/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"
#include "framework/AudioManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include "tests/support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

namespace fs = std::filesystem;

using wp::test::TempDir;

// The part of the home scene the home screen and the intro live in: user data, audio, haptics,
// analytics, remote values, the UI manager on a canvas with its three layers and the authored
// view templates. No ad manager runs, so every interstitial completion runs at once.
class ShellRig {
public:
    // Without a record manager the controller's _recordManager stays unset, which stands for a
    // scene that has no AR support.
    explicit ShellRig(bool withRecordManager = true)
    {
        // Keeps the test output quiet; the tests still search the messages through
        // wp::Log::Contains.
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().persistentDataPath = data.path;
        // The built content: its sounds make clicks audible (sound events) and its table
        // translates the keys.
        rt.GetPaths().contentPath = fs::path(WP_BINARY_DIR) / "content";
        rt.Prefs().Open(data.path / "prefs.json");
        // Haptics and analytics both write to the runtime's events, which is where Haptics() and
        // StepEvents() find them.
        rt.GetServices().Provide<wp::Haptics>(std::make_shared<wp::EventHaptics>(rt.Events()));
        rt.GetServices().Provide<wp::AnalyticsService>(
            std::make_shared<wp::JsonLinesAnalytics>(data.path / "analytics.jsonl", rt.Events()));
        auto localization = std::make_shared<wp::Localization>();
        (void)localization->LoadFile(fs::path(WP_SOURCE_DIR) / "content" / "localization.json");
        rt.GetServices().Provide<wp::Localization>(localization);
        wp::UiSystem::Install(rt);
        // The view templates have to be registered before a test shows the screen or popup they
        // belong to.
        HomeScreenView::Register(rt);
        IntroPopupView::Register(rt);
        CannotZezizaPopupView::Register(rt);

        // The links between the objects, such as GameDatasList, the layer list and _recordManager,
        // are all set before EndConstruction() closes this block.
        rt.BeginConstruction();
        audio = rt.CreateObject("AudioManager")->AddComponent<AudioManager>();
        wp::Object* dataObject = rt.CreateObject("DataManager");
        manager = dataObject->AddComponent<DataManager>();
        user = rt.CreateObject("UserData", dataObject)->AddComponent<UserData>();
        manager->GameDatasList = { user };
        rt.CreateObject("VibrationManager")->AddComponent<VibrationManager>();
        remote = rt.CreateObject("RemoteConfigControl")->AddComponent<RemoteConfigControl>();
        rt.CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();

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
        controller = rt.CreateObject("GameController")->AddComponent<GameController>();
        if (withRecordManager)
            controller->_recordManager = rt.CreateObject("RecordManager")->AddComponent<RecordManager>();
        rt.EndConstruction();
    }

    // Time is simulated in fixed steps of 1/60 s, so delays and animations do not depend on the
    // speed of the machine.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }
    // Rounds to the nearest frame, since the cast alone would cut off: 1.6 s gives 96 frames, 0.95
    // s gives 57.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

    // A touch at the centre of the object, as a person taps: down, a frame, up, a frame.
    void Tap(wp::Object* object)
    {
        // A failed ASSERT leaves just this function; the calling test records the failure and goes
        // on.
        ASSERT_NE(object, nullptr);
        // The point is taken once, before the first frame, so a moving object gets both touches at
        // its old place. The touch goes to whatever is on top there, which need not be this
        // object.
        wp::Vec2 centre = wp::RectTransformUtility::CanvasRect(*object).Center();
        auto& input = wp::UiSystem::Find(rt)->Input();
        input.TouchDown(0, centre);
        Frames(1);
        input.TouchUp(0, centre);
        Frames(1);
    }
    // A null button is passed on as a null object, so it ends as a failed ASSERT above and not as
    // a crash.
    void Tap(wp::Button* button) { Tap(button ? button->GetObject() : nullptr); }

    // Searches scene by scene, testing each root before its descendants. The first match wins when
    // a name occurs twice, and null means there is none.
    wp::Object* Find(const std::string& name) const
    {
        for (auto* scene : rt.LoadedScenes())
            for (auto& root : scene->Roots())
                if (wp::Object* o = root->Name() == name ? root.get() : root->FindDescendant(name))
                    return o;
        return nullptr;
    }

    std::vector<std::string> StepEvents(int64_t since = 0)
    {
        std::vector<std::string> steps;
        for (auto& e : rt.Events().OfKind("analytics", since))
            if (e["name"] == "step_intro")
                steps.push_back(e["params"]["step"].get<std::string>());
        return steps;
    }
    int Count(const std::string& kind, const std::string& field, const std::string& value, int64_t since = 0)
    {
        int n = 0;
        // Adds 1 for a match. An event without an action field reads as "play" and counts, while
        // one with another action does not, so a sound is counted when it starts and not again for
        // what happens to it later.
        for (auto& e : rt.Events().OfKind(kind, since))
            n += e.value(field, std::string()) == value && e.value("action", std::string("play")) == "play";
        return n;
    }
    int Clicks(int64_t since = 0) { return Count("sound", "id", "click", since); }
    // Counts light impacts alone; other haptic types are left out.
    int Haptics(int64_t since = 0) { return Count("haptic", "type", "LightImpact", since); }

    // Declared before rt, so it is destroyed after it: the directory outlives the runtime that
    // keeps its preferences and analytics there.
    TempDir data;
    wp::Runtime rt;
    // These pointers are borrowed. The objects belong to the runtime, so none of them may be
    // deleted here or used after rt is gone.
    AudioManager* audio { nullptr };
    DataManager* manager { nullptr };
    UserData* user { nullptr };
    RemoteConfigControl* remote { nullptr };
    UIManager* ui { nullptr };
    GameController* controller { nullptr };
};

} // namespace shelltest
