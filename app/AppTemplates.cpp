#include "app/AppTemplates.h"

#include "app/feed/CannotZezizaPopupView.h"
#include "app/shell/HomeScreenView.h"
#include "app/shell/IntroPopupView.h"

void RegisterAppTemplates(wp::Runtime& runtime)
{
    HomeScreenView::Register(runtime);
    IntroPopupView::Register(runtime);
    CannotZezizaPopupView::Register(runtime);
}
