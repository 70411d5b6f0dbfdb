/*
 * Turns the two buttons into one event each for the owner of the clip; the popup itself never
 * touches the file. Save may raise its event late, after an ad, while Cancel raises it at once.
 */
#include "app/record/RecordPopup.h"

#include "app/ads/AdsManager.h"
#include "app/record/RecordSaver.h"
#include "app/shell/ClickFeedback.h"
#include "app/shell/FrameWorkUtility.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

void RecordPopup::OnInit(UIManager* uiManager)
{
    PopupBase::OnInit(uiManager);
    auto bind = [this](wp::Button* button, void (RecordPopup::*handler)()) {
        if (!button)
            return;
        // Old listeners go first, so a second OnInit does not make one click run the handler
        // twice.
        button->onClick.RemoveAllListeners();
        Own(button->onClick.AddListener([this, handler] { (this->*handler)(); }));
    };
    bind(_saveButton.Get(), &RecordPopup::OnSaveButtonClicked);
    bind(_cancelButton.Get(), &RecordPopup::OnCancelButtonClicked);
}

void RecordPopup::OnShow()
{
    FrameWorkUtility::SetActive(_canvasGroup, true);
    _isShowing = true;
    if (_inputField)
        _inputField->SetText("");
    if (auto* ads = AdsManager::Find())
        ads->ShowMRECsCustom();
}

void RecordPopup::OnSaveButtonClicked()
{
    // Read before the interstitial: nothing typed meanwhile can change the clip's name.
    const std::string typed = _inputField ? _inputField->GetText() : std::string();
    OnHide();
    ClickFeedback::Sound();
    // The ad service may call this after the click handler has returned, so it holds its own copy
    // of the text and does nothing once the popup is gone.
    auto save = WhileAlive([this, typed] { OnSaveRecord.Invoke(typed.empty() ? RecordSaver::DefaultName() : typed); });
    if (auto* ads = AdsManager::Find()) {
        ads->HideMRECs();
        ads->ShowAdUnit(save, "save_click");
    } else {
        // Without an ads manager the clip is saved straight away.
        save();
    }
}

void RecordPopup::OnCancelButtonClicked()
{
    OnHide();
    ClickFeedback::Sound();
    OnCancelRecord.Invoke();
    if (auto* ads = AdsManager::Find())
        ads->HideMRECs();
}
