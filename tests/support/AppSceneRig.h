#pragma once
#include "app/ads/AdsManager.h"
#include "app/ads/LocalAdService.h"
#include "app/data/DataManager.h"
#include "app/data/GameConfig.h"
#include "app/data/UserData.h"
#include "app/home/GameController.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Knobs.h"
#include "framework/AudioManager.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wp::test {

// What a test of one feature changes about the home scene.
struct AppSceneOptions {
    // A data folder kept from an earlier rig (a restart); empty: a fresh one.
    std::filesystem::path dataDir {};
    // Content tables that replace the built content's table of the same class.
    std::vector<std::shared_ptr<GameConfig>> configs {};
    // Knobs set before anything starts ("ads.rewarded.fill", ...).
    std::vector<std::pair<std::string, nlohmann::json>> knobs {};
    // Runs inside the scene's construction batch, after the shared objects exist.
    std::function<void(class AppSceneRig&)> build {};
};

// The home scene as the app builds it, on the headless clock: the built content's tables and
// sounds, user data, audio (sources follow the clock without a mixer), haptics, analytics, the local ad service with fast house
// ads and the mediation ad manager, remote values, the UI manager on a canvas with its three
// layers and every view template of the app. Features add their own objects in options.build.
class AppSceneRig {
public:
    explicit AppSceneRig(AppSceneOptions options = {});
    ~AppSceneRig();
    AppSceneRig(const AppSceneRig&) = delete;
    AppSceneRig& operator=(const AppSceneRig&) = delete;

    void Frames(int n);
    // Hides the intro the game controller shows on the first frame, as if the user had gone
    // through it.
    void SkipIntro();
    void Seconds(double s);
    // Runs frames until pred holds (true) or maxSeconds pass (false).
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds = 30);
    // A touch at the centre of the object through the input routing: down, a frame, up, a frame.
    void Tap(Object* object);
    // A held touch: down at a point of the object's rectangle (fractions of its width, at half its
    // height), moved to another such point, lifted; one frame each.
    void Press(Object* object, float fractionX = 0.5f);
    void MoveTo(Object* object, float fractionX);
    void Release();
    // An object anywhere in the loaded scenes by name (depth first).
    Object* Find(const std::string& name) const;
    // Taps the close button of a full-screen house ad once it is up.
    bool CloseFullScreenAd(const std::string& viewName);

    // "sound" events with the field equal to value (action "play" unless given).
    std::vector<nlohmann::json> Sounds(const std::string& field, const std::string& value, int64_t since = 0,
        const std::string& action = "play") const;
    int Clicks(int64_t since = 0) const;
    int Haptics(int64_t since = 0) const;
    UserSaveData& User() { return user->UserSaveData(); }

    std::filesystem::path DataDir() const { return _data ? _data->path : _dataDir; }

    mutable Runtime rt;
    std::shared_ptr<Knobs> knobs { std::make_shared<Knobs>() };
    std::shared_ptr<LocalAdService> ads;
    AudioManager* audio { nullptr };
    DataManager* data { nullptr };
    UserData* user { nullptr };
    AdsManager* adsManager { nullptr };
    UIManager* ui { nullptr };
    GameController* controller { nullptr };

private:
    std::unique_ptr<TempDir> _data;
    std::filesystem::path _dataDir;
    Vec2 _pressAt {};
};

} // namespace wp::test
