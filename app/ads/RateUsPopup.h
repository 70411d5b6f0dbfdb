#pragma once
#include "app/shell/PopupBase.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiRef.h"

#include <string>
#include <vector>

namespace wp {
class Button;
class Image;
} // namespace wp
class ReviewClient;

// The rating prompt: one to five stars; the fifth (index 4, as _rateCount counts from 0 for the
// leftmost) starts the phone's in-app review, lower answers only close the prompt. The call flow
// opens it on the third closed call.
class RateUsPopup : public PopupBase {
public:
    // ---- the view (from the template)
    // Raw: children of this view's template, gone only with the view.
    std::vector<wp::Button*> _btnArray {};
    std::vector<wp::Image*> _imgArray {};
    std::string _goldStar { "star_gold" };
    std::string _silverStar { "star_silver" };
    wp::UiRef<ReviewClient> reviewClient;
    wp::UiRef<wp::Button> _btnRate;
    // Closes the prompt without an answer.
    wp::UiRef<wp::Button> _btnLater;

    // ---- state
    // Set at start, never read: ReviewClient takes the store id from the settings itself.
    std::string _androidId {};
    int _rateCount { 0 };

    static constexpr float StarStepSeconds = 0.1f;
    // The review starts from this star index on.
    static constexpr int ReviewFromStar = 4;

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    void OnChooseStar(int star);
    void RateForUs(int rateCount);

    // The answer both rating prompts give to a star index: from ReviewFromStar on it starts the
    // in-app review. Returns how long the prompt stays before it goes (in game seconds).
    static double AnswerRating(int rateCount, ReviewClient* client);

    bool IsRating() const { return _rating; }

protected:
    void Start() override;

private:
    // Stars that have both a button and an image.
    size_t StarCount() const;
    void SetStarsInteractable(bool on);
    wp::Routine StarAnimation();
    wp::Routine Rating(int rateCount);

    wp::RoutineHandle _starAnimation {};
    bool _rating { false };
};
