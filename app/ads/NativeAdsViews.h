#pragma once
#include <string>

class NativeAds;

namespace wp {
class Image;
class Object;
} // namespace wp

// The house layouts of the native ad views, in units of the 1080×1920 reference canvas: the list
// row (icon, headline, "Ad" mark, advertiser, call-to-action button, AdChoices logo), the big card
// with a main picture in a vertical or a horizontal frame, and the full-screen native view. Each
// comes with its loader and a loading placeholder of the same shape. Objects carry the names of
// the fields they fill (bigIcon, headline, cta, load, ...), so automation paths reach them.
class NativeAdsViews {
public:
    static constexpr float RowHeight = 216;
    static constexpr float BannerWidth = 1080;
    static constexpr float BannerHeight = 170;
    static constexpr float MrecWidth = 900;
    static constexpr float MrecHeight = 750;

    // A list slot (NativeAdsLoadOnce) named name, width × height, sized for a layout group.
    static wp::Object* BuildListSlot(wp::Object* parent, const std::string& name, float width, float height = RowHeight);
    // Fills root (width × height, already placed) with the big card and its NativeAdsBig loader.
    static void BuildBigCard(wp::Object* root, float width, float height);
    // The full-screen native view (a NativeFullScreenItem) with the big card and two close buttons.
    static wp::Object* BuildFullScreenItem(wp::Object* parent);
    // A native banner (NativeBanner, BannerWidth × BannerHeight) and a native MREC (NativeMREC,
    // MrecWidth × MrecHeight), for NativeHolder.
    static wp::Object* BuildBanner(wp::Object* parent, const std::string& name);
    static wp::Object* BuildMrec(wp::Object* parent, const std::string& name);

private:
    struct BigParts {
        // Raw: what the builder has just made, for the caller to wire up at once; nothing keeps it.
        NativeAds* view;
        wp::Object* vertical;
        wp::Object* horizontal;
        wp::Image* verticalImage;
    };
    static NativeAds* BuildRow(wp::Object* slot, float width, float height);
    static BigParts BuildBig(wp::Object* root, float width, float height);
};
