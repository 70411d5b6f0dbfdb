/*
 * Copies a call record's picture, background and name into whichever of the three widgets exist,
 * keeping no state itself.
 */
#include "app/call/CallerDisplay.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void CallerDisplay::Show(wp::Image* avatar, wp::Image* background, wp::Text* name, const CallVideoConfigItem& record)
{
    if (avatar)
        avatar->SetSprite(record.Avatar);
    if (background)
        background->SetSprite(record.CallBG);
    if (name)
        name->SetText(record.Name);
}
