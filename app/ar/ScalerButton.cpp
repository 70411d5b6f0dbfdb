#include "app/ar/ScalerButton.h"

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTweens.h"

void ScalerButton::OnEnable()
{
    if (_showButton)
        _showClicked = _showButton->onClick.AddListener([this] { OnShowButtonClicked(); });
}

void ScalerButton::OnDisable()
{
    _showClicked.Disconnect();
}

void ScalerButton::OnShowButtonClicked()
{
    _isShowing = !_isShowing;
    if (!_rectButton)
        return;
    wp::KillTweens(_rectButton.Get());
    // The slide belongs to the button's rect; its end reaches this component only while it lives.
    if (_isShowing) {
        wp::DOAnchorPosX(_rectButton.Get(), kShownX, kSlideSeconds).OnComplete(WhileAlive([this] { onShow.Invoke(); }));
        onShow.Invoke();
    } else {
        wp::DOAnchorPosX(_rectButton.Get(), kHiddenX, kSlideSeconds).OnComplete(WhileAlive([this] { onHide.Invoke(); }));
    }
}

void ScalerButton::Hide()
{
    _isShowing = false;
    if (!_rectButton)
        return;
    wp::KillTweens(_rectButton.Get());
    auto& t = _rectButton->GetTransform();
    t.sizeDelta = _defaultSizeDelta;
    // Closed means out of sight too, not only small where it was.
    t.anchoredPosition.x = kHiddenX;
}
