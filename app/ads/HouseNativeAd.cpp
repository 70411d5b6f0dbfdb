/*
 * Turns plain scene objects into clickable parts of a native ad: both registration paths end in
 * Attach, which stores one click connection per object and uses that list to spot the first one.
 */
#include "app/ads/HouseNativeAd.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

HouseNativeAd::HouseNativeAd(Parts parts, std::function<void()> onClick)
    : _parts(std::move(parts))
    , _onClick(std::move(onClick))
{
}

std::vector<wp::NativeAdImage> HouseNativeAd::GetImageTextures() const
{
    if (_parts.image.picture.empty())
        return {};
    return { _parts.image };
}

int HouseNativeAd::RegisterImageGameObjects(const std::vector<wp::Object*>& objects)
{
    int n = 0;
    for (wp::Object* o : objects)
        n += Attach(o) ? 1 : 0;
    return n;
}

bool HouseNativeAd::Attach(wp::Object* object)
{
    if (!object || object->IsDestroyed())
        return false;
    auto* graphic = object->GetComponent<wp::Graphic>();
    if (!graphic)
        return false;
    graphic->SetRaycastTarget(true);
    auto* button = object->GetComponent<wp::Button>();
    if (!button)
        button = object->AddComponent<wp::Button>();
    _clicks.push_back(button->onClick.AddListener([this] {
        if (_onClick)
            _onClick();
    }));
    // The connection is pushed before this test, so size 1 marks the first attached object; later
    // ones do not report again.
    if (_clicks.size() == 1 && _onImpression)
        _onImpression();
    return true;
}
