/*
 * Runs the star prompt as a popup. A star tap stores its index in _rateCount and starts
 * StarAnimation, which enables the rate button once the row is coloured; that button leads through
 * RateForUs to Rating, which locks the controls, has AnswerRating decide on the review and hides
 * the popup after a short stay. While _rating is set, further taps do nothing; OnShow clears it
 * for the next showing.
 */
#include "app/ads/RateUsPopup.h"

#include "app/ads/ReviewClient.h"
#include "app/data/AppSettings.h"
#include "app/shell/ClickFeedback.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <algorithm>

void RateUsPopup::OnInit(UIManager* uiManager)
{
    PopupBase::OnInit(uiManager);
    if (_btnArray.size() != _imgArray.size())
        wp::Log::Error("RateUsPopup: {} star buttons but {} star images; using the first {}", _btnArray.size(),
            _imgArray.size(), StarCount());
    for (size_t i = 0; i < StarCount(); ++i) {
        if (!_btnArray[i])
            continue;
        // Cleared first, so that a repeated OnInit does not make one tap count twice.
        _btnArray[i]->onClick.RemoveAllListeners();
        Own(_btnArray[i]->onClick.AddListener([this, i] { OnChooseStar(static_cast<int>(i)); }));
    }
    if (_btnRate) {
        _btnRate->onClick.RemoveAllListeners();
        Own(_btnRate->onClick.AddListener([this] { RateForUs(_rateCount); }));
    }
    if (_btnLater) {
        _btnLater->onClick.RemoveAllListeners();
        Own(_btnLater->onClick.AddListener([this] {
            ClickFeedback::Sound();
            OnHide();
        }));
    }
}

void RateUsPopup::Start() { _androidId = AppSettings::Current().AppIdentifier; }

// The shorter list sets the bound, so an index below it is valid in both; single entries may still
// be null.
size_t RateUsPopup::StarCount() const { return std::min(_btnArray.size(), _imgArray.size()); }

void RateUsPopup::SetStarsInteractable(bool on)
{
    for (size_t i = 0; i < StarCount(); ++i)
        if (_btnArray[i])
            _btnArray[i]->SetInteractable(on);
}

void RateUsPopup::OnShow()
{
    PopupBase::OnShow();
    StopRoutine(_starAnimation);
    _rating = false;
    _rateCount = 0;
    for (auto* image : _imgArray)
        if (image)
            image->SetSprite(_silverStar);
    SetStarsInteractable(true);
    if (_btnLater)
        _btnLater->SetInteractable(true);
    // Stays off until a choice has been coloured, so the initial _rateCount of 0 cannot be sent as
    // an answer.
    if (_btnRate)
        _btnRate->SetInteractable(false);
}

void RateUsPopup::OnChooseStar(int star)
{
    if (_rating)
        return;
    _rateCount = star;
    ClickFeedback::Sound();
    // The latest choice colours the stars; an animation still running would overwrite it.
    StopRoutine(_starAnimation);
    if (_btnRate)
        _btnRate->SetInteractable(false);
    _starAnimation = StartRoutine(StarAnimation());
}

wp::Routine RateUsPopup::StarAnimation()
{
    // Index 2 turns stars 0 to 2 gold and 3 and 4 silver, so a lower second choice also takes gold
    // back. With five stars the rate button comes on after about 0.5 seconds.
    for (size_t i = 0; i < StarCount(); ++i) {
        if (_imgArray[i])
            _imgArray[i]->SetSprite(static_cast<int>(i) <= _rateCount ? _goldStar : _silverStar);
        co_await wp::WaitSeconds(StarStepSeconds);
    }
    if (_btnRate && !_rating)
        _btnRate->SetInteractable(true);
}

void RateUsPopup::RateForUs(int rateCount)
{
    // One answer per showing: a second tap would open a second store page.
    if (_rating)
        return;
    _rateCount = rateCount;
    StartRoutine(Rating(rateCount));
}

wp::Routine RateUsPopup::Rating(int rateCount)
{
    _rating = true;
    SetStarsInteractable(false);
    if (_btnRate)
        _btnRate->SetInteractable(false);
    if (_btnLater)
        _btnLater->SetInteractable(false);
    const double stay = AnswerRating(rateCount, reviewClient.Get());
    co_await wp::WaitSeconds(stay);
    co_await wp::WaitSeconds(0.15);
    OnHide();
}

double RateUsPopup::AnswerRating(int rateCount, ReviewClient* client)
{
    if (rateCount >= ReviewFromStar && client)
        client->StartRequestReview();
    // Index 0 stays 0.5 seconds and index 4 stays 0.9; Rating adds another 0.15 before hiding.
    return rateCount * 0.1 + 0.5;
}
