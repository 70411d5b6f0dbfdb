/*
 * Steps through the intro pages and closes into the home screen. OnShow resets everything a
 * previous run moved or hid, and ShowIntro then animates to page _currentIntro, which
 * OnBtnNextClick advances. Both ways out go through ShowHomeScreen, which waits for the ad step
 * before FinishClosing switches screens. Button targets are marker objects, converted by PivotIn
 * into the space of the button that moves.
 */
#include "app/home/IntroPopup.h"

#include "app/ads/AdsManager.h"
#include "app/ads/AnalyticsManager.h"
#include "app/ads/RemoteConfigControl.h"
#include "app/shell/ClickFeedback.h"
#include "app/home/HomeScreen.h"
#include "app/home/IntroStep.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiTweens.h"

#include <string>

namespace {

// Where the pivot of `place` lies in the space `mover` is positioned in (its parent's), shifted
// by `offset` canvas units: the markers need not share the buttons' parent.
wp::Vec2 PivotIn(const wp::Object& place, const wp::Object& mover, wp::Vec2 offset = {})
{
    using wp::RectTransformUtility;
    // A pivot is the origin of its object's local space, so mapping {0, 0} gives its place on the
    // canvas. The offset is added there, before the conversion, so it stays in canvas units
    // whatever the parent's scale.
    const wp::Vec2 onCanvas = RectTransformUtility::Geometry(place).toCanvas.Apply({ 0, 0 }) + offset;
    if (!mover.Parent())
        return onCanvas;
    return RectTransformUtility::Geometry(*mover.Parent()).ToLocal(onCanvas);
}

wp::Tween MoveTo(wp::Object* mover, wp::Vec2 target, float duration)
{
    // The move is three-dimensional, so the present z is passed along to keep the depth unchanged.
    return wp::DOLocalMove(mover, { target.x, target.y, mover->GetTransform().localPosition.z }, duration);
}

} // namespace

void IntroPopup::OnInit(UIManager* uiManager)
{
    PopupBase::OnInit(uiManager);
    _moveTf = _tfShowButton;
    auto bind = [this](wp::Button* button, void (IntroPopup::*handler)()) {
        if (!button)
            return;
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_btnNext.Get(), &IntroPopup::OnBtnNextClick);
    bind(_btnStart.Get(), &IntroPopup::ShowHomeScreen);
    if (_btnStart) {
        // Taken once at init, before the last page can move the button; ResetPages returns it to
        // this place.
        _startRest = wp::RectTransformUtility::LocalPosition(*_btnStart->GetObject());
        _startRestKnown = true;
    }
}

void IntroPopup::OnShow()
{
    // The slot takes the MREC's place, which only the last page leaves free (ShowIntro).
    if (nativeAdsLoadOnce)
        nativeAdsLoadOnce->SetActive(false);
    PopupBase::OnShow();
    _currentIntro = 0;
    // The page index and the pages must be reset before ShowIntro, which animates from the state
    // it finds.
    ResetPages();
    ShowIntro();
    if (auto* ads = AdsManager::Find()) {
        ads->SetDone();
        ads->ShowMRECsCenterCustom();
    }
}

void IntroPopup::OnHide()
{
    PopupBase::OnHide();
    if (nativeAdsLoadOnce)
        nativeAdsLoadOnce->SetActive(false);
}

// The intro normally runs once per start; if it is shown again it starts over from the first
// page instead of showing pictures that slid away the last time.
void IntroPopup::ResetPages()
{
    _isClosing = false;
    for (size_t i = 0; i < _introImageList.size(); ++i) {
        wp::Object* page = _introImageList[i] ? _introImageList[i]->GetObject() : nullptr;
        if (!page)
            continue;
        // A slide still running from the last time would pull the page away again after its
        // position is reset.
        wp::KillTweens(page);
        page->GetTransform().anchoredPosition.x = 0;
        page->SetActive(i == 0);
    }
    if (_btnNext)
        _btnNext->GetObject()->SetActive(true);
    if (_btnStart && _startRestKnown) {
        wp::KillTweens(_btnStart->GetObject());
        wp::RectTransformUtility::SetLocalPosition(*_btnStart->GetObject(), _startRest);
    }
}

void IntroPopup::ShowIntro()
{
    const int n = PageCount();
    const int k = _currentIntro;
    // Also covers an empty page list, where n is 0 and no index is valid.
    if (k < 0 || k >= n)
        return;
    // The first page has no predecessor to slide out and was already activated by ResetPages. For
    // later ones the old picture moves 2000 units left, more than the 1080 wide canvas, and
    // uncovers the new one.
    if (k >= 1) {
        if (auto* previous = _introImageList[k - 1])
            wp::DOLocalMoveX(previous->GetObject(), kPageSlideX, kPageSlideDuration);
        if (auto* page = _introImageList[k])
            page->GetObject()->SetActive(true);
    }
    // On the last page Next slides in from 1 s to 1.5 s and Start rises from 2 s to 2.5 s. Next is
    // switched off only when Start has arrived, so the place is not left empty in between.
    if (k == n - 1) {
        if (_btnStart && _tfTopShowButton) {
            wp::Object* start = _btnStart->GetObject();
            // Start lands on Next: from then on Start is the one control there.
            MoveTo(start, PivotIn(*_tfTopShowButton.Get(), *start), kStartDuration)
                .SetDelay(kStartDelay)
                .OnComplete(WhileAlive([this] {
                    if (_btnNext)
                        _btnNext->GetObject()->SetActive(false);
                }));
        }
        if (auto* ads = AdsManager::Find())
            ads->HideMRECs();
        if (nativeAdsLoadOnce)
            nativeAdsLoadOnce->SetActive(true);
    }
    if (_btnNext && _moveTf) {
        wp::Object* next = _btnNext->GetObject();
        // Stops a slide-in left over from a quick earlier press; two tweens would otherwise both
        // set the button's position.
        wp::KillTweens(next);
        // Next jumps 2000 units to the right of its resting place and waits there out of view
        // until the delay has passed.
        wp::RectTransformUtility::SetLocalPosition(*next, PivotIn(*_moveTf.Get(), *next, { kButtonOffsetX, 0 }));
        MoveTo(next, PivotIn(*_moveTf.Get(), *next), kNextDuration).SetDelay(kNextDelay);
    }
    if (_introStep)
        _introStep->ShowIntro(k);
}

void IntroPopup::OnBtnNextClick()
{
    if (_isClosing)
        return;
    ClickFeedback::Sound();
    // On the last page only Start leads on; Next keeps the page where it is.
    if (_currentIntro + 1 >= PageCount())
        return;
    // Raised before the event is logged, so the step from the first page to the second is reported
    // as "1".
    _currentIntro += 1;
    if (auto* analytics = AnalyticsManager::Find())
        analytics->LogStepEvent(std::to_string(_currentIntro));
    // Without a remote configuration the last page is shown.
    const bool lastPageOn = !RemoteConfigControl::Find() || RemoteConfigControl::Get().native_ad_intro_on_off;
    // With three pages and the switch off, Next on the second page (index 1) raises the index to 2
    // and closes the intro instead of showing the third.
    if (_currentIntro == PageCount() - 1 && !lastPageOn) {
        ShowHomeScreen();
        return;
    }
    ShowIntro();
}

void IntroPopup::ShowHomeScreen()
{
    if (_isClosing)
        return;
    _isClosing = true;
    // One callback serves both paths, so closing works the same with and without an ad manager.
    auto then = WhileAlive([this] { FinishClosing(); });
    if (auto* ads = AdsManager::Find())
        ads->ShowAdUnit(then, "close_intro", { .canShowNative = false });
    else
        then();
}

void IntroPopup::FinishClosing()
{
    // The range test keeps an empty page list from being indexed.
    if (_currentIntro >= 0 && _currentIntro < PageCount() && _introImageList[_currentIntro])
        _introImageList[_currentIntro]->GetObject()->SetActive(false);
    // The popup is put away before the home screen is shown, and the home ads are requested last,
    // once that screen is up.
    OnHide();
    _uiManager->ShowScreen<HomeScreen>();
    if (auto* ads = AdsManager::Find())
        ads->ShowMRECsCustom();
}
