/*
 * Passes the view's enabling and disabling to one handler and polls the other each frame to switch
 * the dim child.
 */
#include "app/shell/AdViewCover.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

void AdViewCover::OnEnable()
{
    if (_handlers.shownChanged)
        _handlers.shownChanged(GetRuntime());
}

void AdViewCover::OnDisable()
{
    if (_handlers.shownChanged)
        _handlers.shownChanged(GetRuntime());
}

void AdViewCover::LateUpdate()
{
    wp::Object* view = GetObject();
    wp::Object* dim = view->FindChild(DimName);
    if (!dim || !_handlers.dimmed)
        return;
    bool dimmed = _handlers.dimmed(*view);
    // SetActive runs only when the state changes.
    if (dim->ActiveSelf() != dimmed)
        dim->SetActive(dimmed);
}
