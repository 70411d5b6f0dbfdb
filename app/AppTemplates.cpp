/*
 * Gathers the template registration of the app's screens, popups and content views into one
 * function. Each class supplies its own template through a static call, so this function holds no
 * layout and only passes the runtime on. A new view needs its header included here and its call
 * added to the list.
 */
#include "app/AppTemplates.h"

#include "app/ads/RateUsPopupView.h"
#include "app/chat/ChatScreenView.h"
#include "app/ar/ScreenARView.h"
#include "app/call/CallScreenView.h"
#include "app/call/SingleCallPopupView.h"
#include "app/call/NoPermissionPopupView.h"
#include "app/call/ScheduleCallPopupView.h"
#include "app/feed/CannotZezizaPopupView.h"
#include "app/feed/ZezIzaScreenView.h"
#include "app/record/RecordViews.h"
#include "app/services/ChooseLanguagePopup.h"
#include "app/services/NoInternetPopupView.h"
#include "app/services/SettingsPopup.h"
#include "app/home/HomeScreenView.h"
#include "app/home/IntroPopupView.h"
#include "app/soundboard/MusicPlayerScreenView.h"
#include "app/video/VideoPlayContentView.h"
#include "engine/ui/ViewTemplates.h"

void RegisterAppTemplates(wp::Runtime& runtime)
{
    HomeScreenView::Register(runtime);
    IntroPopupView::Register(runtime);
    // These two take the template store itself, so it is obtained from the same runtime that the
    // other calls receive whole.
    SettingsPopup::RegisterTemplate(wp::ViewTemplates::Of(runtime));
    ChooseLanguagePopup::RegisterTemplate(wp::ViewTemplates::Of(runtime));
    CannotZezizaPopupView::Register(runtime);
    ZezIzaScreenView::Register(runtime);
    CallScreenView::Register(runtime);
    SingleCallPopupView::Register(runtime);
    NoPermissionPopupView::Register(runtime);
    ScheduleCallPopupView::Register(runtime);
    NoInternetPopupView::Register(runtime);
    ChatScreenView::Register(runtime);
    MusicPlayerScreenView::Register(runtime);
    VideoPlayContentView::Register(runtime);
    ScreenARView::Register(runtime);
    RecordViews::Register(runtime);
    RateUsPopupView::Register(runtime);
}
