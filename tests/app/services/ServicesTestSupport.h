#pragma once
#include "app/data/DataManager.h"
#include "app/data/LanguageConfigSO.h"
#include "app/data/UserData.h"
#include "app/services/ChooseLanguagePopup.h"
#include "app/services/SettingsPopup.h"
#include "app/shell/VibrationManager.h"
#include "app/shell/UIManager.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputRouter.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/ViewTemplates.h"
#include "framework/AudioManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/EventHaptics.h"
#include "engine/platform/Localization.h"

#include <cstdlib>
#include "tests/support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace servicestest {

namespace fs = std::filesystem;

using wp::test::TempDir;

// A home-scene start over a data folder: preferences, the user record behind a DataManager, the
// haptics and localisation services (the shipped localisation table).
class ServicesRun {
public:
    explicit ServicesRun(const fs::path& dataDir, std::vector<std::shared_ptr<GameConfig>> configs = {})
    {
        wp::Log::SetConsoleEnabled(false);
        rt.GetPaths().persistentDataPath = dataDir;
        rt.GetPaths().contentPath = fs::path(WP_SOURCE_DIR) / "content";
        rt.Prefs().Open(dataDir / "prefs.json");
        rt.GetServices().Provide<wp::Haptics>(std::make_shared<wp::EventHaptics>(rt.Events()));
        localization = std::make_shared<wp::Localization>();
        loaded = localization->LoadFile(rt.GetPaths().contentPath / "localization.json").has_value();
        rt.GetServices().Provide<wp::Localization>(localization);
        rt.BeginConstruction();
        wp::Object* holder = rt.CreateObject("DataManager");
        manager = holder->AddComponent<DataManager>();
        manager->GameConfigsList = std::move(configs);
        user = rt.CreateObject("UserData", holder)->AddComponent<UserData>();
        manager->GameDatasList = { user };
        rt.EndConstruction();
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }

    std::vector<std::string> HapticTypes(int64_t since = 0)
    {
        std::vector<std::string> types;
        for (auto& e : rt.Events().OfKind("haptic", since))
            types.push_back(e["type"].get<std::string>());
        return types;
    }

    wp::Runtime rt;
    std::shared_ptr<wp::Localization> localization;
    bool loaded { false };
    DataManager* manager { nullptr };
    UserData* user { nullptr };
};

// The language table as the content ships it.
inline std::shared_ptr<GameConfig> LanguageTable()
{
    auto table = std::make_shared<LanguageConfigSO>();
    table->DataList = {
        { 0, "flag_english.png", "English", LanguageEnum::English },
        { 1, "flag_vietnamese.png", "Vietnamese", LanguageEnum::Vietnamese },
    };
    return table;
}

inline std::shared_ptr<const wp::AudioClip> SilentClip(const std::string& name, double seconds = 0.1)
{
    return std::make_shared<wp::AudioClip>(
        name, std::vector<float>(static_cast<size_t>(seconds * wp::kAudioSampleRate) * wp::kAudioChannels, 0.f));
}

// The home scene's UI around the popups: a canvas with its three layer containers, the UI
// manager with the popup templates, and the audio manager with the clips the popups play.
class HomeUiRun : public ServicesRun {
public:
    explicit HomeUiRun(const fs::path& dataDir)
        : ServicesRun(dataDir, { LanguageTable() })
    {
        rt.GetServices().Provide<wp::AudioMixer>(mixer);
        auto& templates = wp::ViewTemplates::Of(rt);
        SettingsPopup::RegisterTemplate(templates);
        ChooseLanguagePopup::RegisterTemplate(templates);

        rt.BeginConstruction();
        canvas = rt.CreateObject("Canvas");
        canvas->AddComponent<wp::Canvas>();
        std::vector<wp::Object*> layers;
        for (const char* name : { "Screens", "Popups", "AlwaysOnTop" }) {
            wp::Object* layer = rt.CreateObject(name, canvas);
            layer->GetTransform().StretchToParent();
            layers.push_back(layer);
        }
        ui = canvas->AddComponent<UIManager>();
        ui->SetLayerContainers(layers);
        audio = rt.CreateObject("AudioManager")->AddComponent<AudioManager>();
        audio->SetSoundClipList({ SilentClip("click") });
        audio->SetMusicClipList({ SilentClip("BGM_knocker", 1.0) });
        rt.CreateObject("VibrationManager")->AddComponent<VibrationManager>();
        rt.EndConstruction();
        Frames(1);
    }

    // Frames with the mixer following, as the headless backend runs them, so sounds end.
    void Frames(int n)
    {
        std::vector<float> block(static_cast<size_t>(wp::AudioMixer::SampleRate / 60) * wp::AudioMixer::Channels);
        for (int i = 0; i < n; ++i) {
            rt.Step(1.0 / 60);
            mixer->Mix(block.data(), wp::AudioMixer::SampleRate / 60);
        }
    }

    // A tap as the automation protocol does it: down at the centre of the object's rectangle, a
    // frame, up, a frame. Returns the object that took the press.
    wp::Object* Tap(wp::Object* target)
    {
        wp::Rect r = wp::RectTransformUtility::CanvasRect(*target);
        auto& input = wp::UiSystem::Install(rt).Input();
        wp::Object* taker = input.PressTargetAt(r.Center());
        input.TouchDown(0, r.Center());
        Frames(1);
        input.TouchUp(0, r.Center());
        Frames(1);
        return taker;
    }

    // The sound and haptic events since mark, as "sound:play:click:unmuted" / "haptic:LightImpact".
    std::vector<std::string> Feedback(int64_t since)
    {
        std::vector<std::string> out;
        for (auto& e : rt.Events().Since(since)) {
            if (e["kind"] == "sound")
                out.push_back("sound:" + e["action"].get<std::string>() + ":" + e["id"].get<std::string>() + ":"
                    + (e["muted"].get<bool>() ? "muted" : "unmuted"));
            else if (e["kind"] == "haptic")
                out.push_back("haptic:" + e["type"].get<std::string>());
        }
        return out;
    }

    std::shared_ptr<wp::AudioMixer> mixer { std::make_shared<wp::AudioMixer>() };
    wp::Object* canvas { nullptr };
    UIManager* ui { nullptr };
    AudioManager* audio { nullptr };
};

} // namespace servicestest
