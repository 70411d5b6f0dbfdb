/*
 * Keeps one close callback, storing a no-op for an empty or cleared action.
 */
#include "app/ads/NativeFullScreen.h"

void NativeFullScreen::ShowAds() { }

void NativeFullScreen::ResgiterCloseAction(std::function<void()> action)
{
    _actionCallback = action ? std::move(action) : [] { };
}

void NativeFullScreen::ClearAction()
{
    _actionCallback = [] { };
}
