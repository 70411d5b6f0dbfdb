/*
 * Drives the prompt that is shown once and rates without a confirming button. OnOpen checks and
 * sets the stored RateDoneKey, resets the stars and shows them; a tap starts StarAnimation, which
 * calls RateForUs when the row is done, and Rating then answers and hides the prompt. _shown and
 * _rating together decide whether a tap still counts.
 */
#include "app/ads/RateUsPopupUI.h"

#include "app/ads/RateUsPopup.h"
#include "app/ads/ReviewClient.h"
#include "app/data/AppSettings.h"
#include "app/shell/FrameWorkUtility.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <algorithm>

void RateUsPopupUI::Start()
{
    _androidId = AppSettings::Current().AppIdentifier;
    BindStars();
}

size_t RateUsPopupUI::StarCount() const { return std::min(_btnArray.size(), _imgArray.size()); }

void RateUsPopupUI::BindStars()
{
    // Both Start and OnOpen come here, in whichever order they run; the flag keeps the listeners
    // from being added twice.
    if (_bound)
        return;
    _bound = true;
    if (_btnArray.size() != _imgArray.size())
        wp::Log::Error("RateUsPopupUI: {} star buttons but {} star images; using the first {}", _btnArray.size(),
            _imgArray.size(), StarCount());
    for (size_t i = 0; i < StarCount(); ++i)
        if (_btnArray[i])
            Own(_btnArray[i]->onClick.AddListener([this, i] { OnChooseStar(static_cast<int>(i)); }));
}

void RateUsPopupUI::SetShown(bool shown)
{
    _shown = shown;
    // Through the canvas group the object stays enabled, so a review routine already on its way
    // is not cut off when the prompt goes.
    if (_group)
        FrameWorkUtility::SetActive(_group.Get(), shown);
    else
        GetObject()->SetActive(shown);
}

void RateUsPopupUI::SetStarsInteractable(bool on)
{
    for (size_t i = 0; i < StarCount(); ++i)
        if (_btnArray[i])
            _btnArray[i]->SetInteractable(on);
}

void RateUsPopupUI::OnOpen()
{
    BindStars();
    auto& prefs = GetRuntime().Prefs();
    if (prefs.HasKey(RateDoneKey)) {
        SetShown(false);
        return;
    }
    // Stored when the prompt opens, not when it is answered, so leaving it without choosing a star
    // also uses up the one showing.
    prefs.SetInt(RateDoneKey, 1);
    prefs.Save();
    StopRoutine(_starAnimation);
    _rating = false;
    _rateCount = 0;
    for (auto* image : _imgArray)
        if (image)
            image->SetSprite(_silverStar);
    SetStarsInteractable(true);
    SetShown(true);
}

void RateUsPopupUI::OnChooseStar(int star)
{
    // A prompt hidden through its canvas group is still enabled, so the shown state is checked
    // here as well.
    if (_rating || !_shown)
        return;
    _rateCount = star;
    // The latest choice colours the stars and rates; the animation of an earlier one stops here.
    StopRoutine(_starAnimation);
    _starAnimation = StartRoutine(StarAnimation());
}

wp::Routine RateUsPopupUI::StarAnimation()
{
    for (size_t i = 0; i < StarCount(); ++i) {
        if (_imgArray[i])
            _imgArray[i]->SetSprite(static_cast<int>(i) <= _rateCount ? _goldStar : _silverStar);
        co_await wp::WaitSeconds(StarStepSeconds);
    }
    // Reached only if no other star was chosen meanwhile: a new tap stops this routine and starts
    // the colouring over. With five stars that leaves about 0.5 seconds to change the choice.
    RateForUs(_rateCount);
}

void RateUsPopupUI::RateForUs(int rateCount)
{
    // One answer per showing: a second one would open a second store page.
    if (_rating)
        return;
    _rateCount = rateCount;
    StartRoutine(Rating(rateCount));
}

wp::Routine RateUsPopupUI::Rating(int rateCount)
{
    _rating = true;
    SetStarsInteractable(false);
    // Shares the popup's rule, so the review threshold and the length of the stay are the same in
    // both prompts.
    const double stay = RateUsPopup::AnswerRating(rateCount, _reviewClient.Get());
    co_await wp::WaitSeconds(stay);
    co_await wp::WaitSeconds(0.15);
    SetShown(false);
}
