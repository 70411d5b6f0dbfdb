/*
 * Builds the app's two scenes in code and prepares what they read. ConfigureAppScenes loads the
 * settings, lets its caller provide the platform services, loads the content, then registers both
 * builders by name and opens the loading scene. The builders receive only the runtime, so they
 * take settings from AppSettings::Current and content from the service registry. Objects made
 * through AddService carry DDOL and stay alive into the home scene; the home builder creates its
 * own objects and links them by plain pointers.
 */
#include "app/AppScenes.h"

#include "app/AppTemplates.h"
#include "app/ads/AdsManager.h"
#include "app/ads/AnalyticsManager.h"
#include "app/ads/AppOpenAdManager.h"
#include "app/ads/CloudServicesManager.h"
#include "app/ads/DirectAdsManager.h"
#include "app/ads/GDPRManager.h"
#include "app/ads/NativeFullScreen.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/call/CallScheduler.h"
#include "app/call/FlashManager.h"
#include "app/call/PermissionManager.h"
#include "app/data/AppSettings.h"
#include "app/data/ContentLoader.h"
#include "app/data/DataManager.h"
#include "app/data/UserData.h"
#include "app/record/RecordManager.h"
#include "app/record/RecordSaver.h"
#include "app/services/InternetChecker.h"
#include "app/services/LanguageStartup.h"
#include "app/services/NoInternetPopup.h"
#include "app/services/NoInternetPopupView.h"
#include "app/services/NotificationManager.h"
#include "app/shell/BackKey.h"
#include "app/shell/VibrationManager.h"
#include "app/shell/DDOL.h"
#include "app/home/GameController.h"
#include "app/soundboard/GameSaver.h"
#include "app/soundboard/MusicPlayerManager.h"
#include "app/shell/LitmitFps.h"
#include "app/home/LoadingControl.h"
#include "app/home/LoadingScreenView.h"
#include "app/shell/SceneNames.h"
#include "app/shell/UIManager.h"
#include "app/video/DownloadManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "framework/AudioManager.h"

namespace {

// What the loaded content gives the home scene's data manager.
struct ContentService {
    LoadedContent content;
};

// Adds DDOL before T, and returns the T component so that the caller can set its fields straight
// away.
template <typename T>
T* AddService(wp::Runtime& rt, const char* name)
{
    wp::Object* o = rt.CreateObject(name);
    o->AddComponent<DDOL>();
    return o->AddComponent<T>();
}

// The child follows its parent's rectangle, so a layer needs no size of its own when the canvas
// changes.
wp::Object* StretchedChild(wp::Runtime& rt, const char* name, wp::Object* parent)
{
    wp::Object* o = rt.CreateObject(name, parent);
    o->GetTransform().StretchToParent();
    return o;
}

} // namespace

void BuildLoadingScene(wp::Runtime& rt)
{
    const auto& settings = AppSettings::Current();
    // Services that start here and live on in the home scene.
    AddService<CloudServicesManager>(rt, "CloudServicesManager");
    AddService<RemoteConfigControl>(rt, "RemoteConfigControl");
    AddService<AnalyticsManager>(rt, "AnalyticsManager");
    // Just the callback is set here: the NativeFullScreen object is created later, by the home
    // scene.
    AddService<AdsManager>(rt, "AdsManager")->showNativeFullScreen = &NativeFullScreen::ShowAfterInterstitial;
    AddService<DirectAdsManager>(rt, "DirectAdsManager");
    AddService<AppOpenAdManager>(rt, "AppOpenAdManager");
    AddService<GDPRManager>(rt, "GDPRManager");
    auto* notifications = AddService<NotificationManager>(rt, "NotificationManager");
    // The content service is absent when a test builds this scene without ConfigureAppScenes; the
    // notifications then keep their default data.
    if (auto* content = rt.GetServices().Find<ContentService>())
        notifications->data = content->content.Notifications;
    notifications->contents = settings.NotificationContents;
    notifications->title = settings.AppDisplayName;
    rt.CreateObject("LitmitFps")->AddComponent<LitmitFps>()->targetFrameRate = settings.TargetFrameRate;

    // The view is built first because the loading control needs its text and fill image, and the
    // connection notice needs its canvas.
    auto view = LoadingScreenView::Build(rt);
    auto* loading = rt.CreateObject("LoadingControl")->AddComponent<LoadingControl>();
    loading->_loadingDuration = settings.LoadingDuration;
    loading->_targetScene = SceneNames::Home_Wobblepop_AR;
    loading->_loadingText = view.loadingText;
    loading->_loadingFillImage = view.loadingFillImage;
    NoInternetPopupView::BuildConnectionNotice(rt, view.canvas);
}

void BuildHomeScene(wp::Runtime& rt)
{
    const auto& settings = AppSettings::Current();
    auto* content = rt.GetServices().Find<ContentService>();

    // The audio manager comes first: the game controller asks for music on the same first frame.
    auto* audio = rt.CreateObject("AudioManager")->AddComponent<AudioManager>();

    wp::Object* dataObject = rt.CreateObject("DataManager");
    auto* data = dataObject->AddComponent<DataManager>();
    data->SaveType = settings.SaveType;
    if (content)
        data->GameConfigsList = content->content.Configs();
    // One UserData component has two roles: its object is a child of the data manager's, and it is
    // the single entry in the manager's list of game data.
    auto* user = rt.CreateObject("UserData", dataObject)->AddComponent<UserData>();
    data->GameDatasList = { user };
    dataObject->AddComponent<LanguageStartup>();
    // The switches are callbacks, sound first and music second, so a changed user setting is seen
    // at the next call. They hold the plain UserData pointer, which is why they can be set no
    // earlier than here and why that component must outlive their use.
    audio->SetStoredSwitches({ [user] { return user->HasSound(); }, [user] { return user->HasMusic(); } });

    rt.CreateObject("VibrationManager")->AddComponent<VibrationManager>();
    rt.CreateObject("PermissionManager")->AddComponent<PermissionManager>();
    rt.CreateObject("FlashManager")->AddComponent<FlashManager>();

    wp::Object* canvasObject = rt.CreateObject("Canvas");
    auto* canvas = canvasObject->AddComponent<wp::Canvas>();
    // A braced list is evaluated from left to right, so the children are created in the same order
    // in which the manager receives them. Moving an entry changes both orders.
    std::vector<wp::Object*> layers = {
        StretchedChild(rt, "Screen", canvasObject),
        StretchedChild(rt, "Popup", canvasObject),
        StretchedChild(rt, "AlwaysOnTop", canvasObject),
    };
    auto* ui = canvasObject->AddComponent<UIManager>();
    ui->SetCanvas(canvas);
    ui->SetLayerContainers(layers);
    // Watches the connection from the first frame. It must cover the ad boxes and full-screen ads
    // too, so it has an overlay canvas of its own above theirs (only toasts go over it).
    wp::Object* topCanvas = rt.CreateObject("AlwaysOnTopCanvas");
    auto* top = topCanvas->AddComponent<wp::Canvas>();
    top->SetRenderMode(wp::CanvasRenderMode::Overlay);
    top->SetSortingOrder(NoInternetPopupView::kSortingOrder);
    wp::Object* noInternet = NoInternetPopupView::Build(topCanvas);
    // The popup sits on a canvas that is not the manager's own, so it has to be handed over
    // explicitly.
    ui->SetPopups({ noInternet->GetComponent<NoInternetPopup>() });
    rt.CreateObject("InternetChecker")->AddComponent<InternetChecker>();

    rt.CreateObject("DownloadManager")->AddComponent<DownloadManager>()->DownloadMainURL = settings.ResolvedDownloadMainURL();

    auto* controller = rt.CreateObject("GameController")->AddComponent<GameController>();
    controller->_recordManager = RecordManager::Build(rt);
    rt.CreateObject("RecordSaver")->AddComponent<RecordSaver>();
    // Rings the calls a person planned, from the first frame, whichever screen is up.
    rt.CreateObject("CallScheduler")->AddComponent<CallScheduler>();
    // Escape and the phone's back key; a recording must not be left by a stray key.
    auto* backKey = rt.CreateObject("BackKey")->AddComponent<BackKey>();
    // The pointer is copied at this moment, so the blocker must be added after _recordManager is
    // set. A null manager blocks nothing.
    backKey->AddBlocker([record = controller->_recordManager] { return record && record->IsRecording(); });
    // The full-screen native view after interstitials; it makes its own overlay on first use.
    rt.CreateObject("NativeFullScreen")->AddComponent<NativeFullScreen>();

    wp::Object* musicObject = rt.CreateObject("MusicPlayerManager");
    auto* songSaver = musicObject->AddComponent<GameSaver>();
    // The links run from controller to player to saver, and the saver has its key before anything
    // else holds a pointer to it.
    songSaver->Key = settings.SongSaverKey;
    auto* musicPlayer = musicObject->AddComponent<MusicPlayerManager>();
    musicPlayer->_songSaver = songSaver;
    controller->_musicPlayerManager = musicPlayer;
}

// A settings error returns before any service is provided. A content error returns later, with the
// settings and the caller's services already in place but no scene registered, so the runtime
// should not be used further after either message.
std::string ConfigureAppScenes(wp::Runtime& rt, const std::vector<std::string>& settingOverrides,
    const std::function<void()>& provideServices)
{
    auto settings = std::make_shared<AppSettings>();
    if (auto error = settings->Load(rt.GetPaths().contentPath, settingOverrides); !error.empty())
        return error;
    rt.GetServices().Provide<AppSettings>(settings);
    if (provideServices)
        provideServices();

    auto loaded = ContentLoader::Load(rt.GetPaths().contentPath);
    if (!loaded.Ok())
        return "the content in " + rt.GetPaths().contentPath.string() + " cannot be used:\n" + loaded.Error();
    // The content is moved out of the load result here, so `loaded` must not be read below this
    // line.
    rt.GetServices().Provide<ContentService>(std::make_shared<ContentService>(ContentService { std::move(loaded.content) }));

    // The UI system, the view templates and both scene names are in place before LoadScene, since
    // the builders and the loading control's target scene depend on them.
    wp::UiSystem::Install(rt);
    RegisterAppTemplates(rt);
    rt.RegisterScene(ToString(SceneNames::Loading_Wobblepop_AR), BuildLoadingScene);
    rt.RegisterScene(ToString(SceneNames::Home_Wobblepop_AR), BuildHomeScene);
    rt.LoadScene(ToString(SceneNames::Loading_Wobblepop_AR));
    return {};
}
