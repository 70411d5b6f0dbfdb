#include "app/shell/AdViewCover.h"

#include "app/shell/AdCover.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

void AdViewCover::OnEnable() { AdCover::Of(GetRuntime()).Refit(); }

void AdViewCover::OnDisable() { AdCover::Of(GetRuntime()).Refit(); }

void AdViewCover::LateUpdate()
{
    wp::Object* view = GetObject();
    wp::Object* dim = view->FindChild(AdCover::DimName);
    if (!dim)
        return;
    bool dimmed = AdCover::Of(GetRuntime()).DimmedUnder(*view);
    if (dim->ActiveSelf() != dimmed)
        dim->SetActive(dimmed);
}
