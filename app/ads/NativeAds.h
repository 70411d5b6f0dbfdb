#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

namespace wp {
class Image;
class Object;
class Text;
} // namespace wp

// The native ad view: the parts of one native ad laid out by the app (the loader beside it fills
// them), and the loading placeholder shown until an ad arrives. It shows one ad in its life.
class NativeAds : public wp::Component {
public:
    wp::UiRef<wp::Image> bigIcon;
    // The main picture of the horizontal layout.
    wp::UiRef<wp::Image> bigImage;
    // The AdChoices logo.
    wp::UiRef<wp::Image> smallIconChoice;
    wp::UiRef<wp::Text> headline;
    wp::UiRef<wp::Text> adverties;
    wp::UiRef<wp::Text> cta;
    // The view has shown an ad.
    bool hasAD { false };
    // The loading placeholder, shown until an ad arrives.
    wp::UiRef<wp::Object> load;

    // Shows or hides the view; showing it means it holds an ad: hasAD is set and the placeholder
    // goes.
    void SetShowNative(bool isActive);
    // Shows the view if it holds an ad.
    void CheckActive();
    // Still waiting for its ad (the placeholder is up).
    bool IsWaitingForAd() const;

protected:
    void Awake() override;
};
