#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiRef.h"

#include <string>
#include <vector>

namespace wp {
class Button;
class CanvasGroup;
class Image;
} // namespace wp
class ReviewClient;

// The rating prompt as a plain component that asks once per install: its first open shows the
// stars, every later one hides it at once. Choosing a star colours the stars and then rates by
// itself (no rate button): the fifth star (index 4) starts the phone's in-app review.
class RateUsPopupUI : public wp::Component {
public:
    static constexpr const char* RateDoneKey = "rate_done";
    static constexpr float StarStepSeconds = 0.1f;
    // The review starts from this star index on (RateUsPopup::AnswerRating).
    static constexpr int ReviewFromStar = 4;

    // ---- the view (from the template)
    // Raw: children of this view's template, gone only with the view.
    std::vector<wp::Button*> _btnArray {};
    std::vector<wp::Image*> _imgArray {};
    std::string _goldStar { "star_gold" };
    std::string _silverStar { "star_silver" };
    wp::UiRef<ReviewClient> _reviewClient;
    // The show/hide switch of the prompt; without one the object itself is switched off.
    wp::UiRef<wp::CanvasGroup> _group;

    // ---- state
    // Set at start, never read: ReviewClient takes the store id from the settings itself.
    std::string _androidId {};
    std::string _iosId {};
    int _rateCount { 0 };

    void OnOpen();
    void OnChooseStar(int star);
    void RateForUs(int rateCount);

    bool IsShown() const { return _shown; }
    bool IsRating() const { return _rating; }

protected:
    void Start() override;

private:
    size_t StarCount() const;
    void BindStars();
    void SetShown(bool shown);
    void SetStarsInteractable(bool on);
    wp::Routine StarAnimation();
    wp::Routine Rating(int rateCount);

    bool _bound { false };
    bool _shown { false };
    bool _rating { false };
    wp::RoutineHandle _starAnimation {};
};
