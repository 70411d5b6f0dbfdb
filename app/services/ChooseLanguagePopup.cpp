/*
 * Shows the language table as rows, applies a tapped language at once and leaves Continue only to
 * close the popup and pick what follows. Build makes the panel, a hidden pattern row and the row
 * template; OnInit then clones the rows and wires Continue. A tap goes through OnClickLanguage to
 * the row marks, the localisation service and the user record. An opener that wants its user back
 * must set the continue target before OnShow, which reads it, and again for each showing, since
 * OnHide resets it.
 */
#include "app/services/ChooseLanguagePopup.h"

#include "app/data/DataManager.h"
#include "app/data/LanguageConfigSO.h"
#include "app/data/UserData.h"
#include "app/services/LanguageUIItem.h"
#include "app/shell/PopupLayout.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/ViewTemplates.h"
#include "framework/AudioManager.h"

namespace {

void PlayClick()
{
    AudioManager::Get().PlaySound(ESound::click);
}

} // namespace

void ChooseLanguagePopup::OnInit(UIManager* uiManager)
{
    AnimatedPopup::OnInit(uiManager);
    // The pattern row holds no language; left active it would stand in the list as an extra row.
    if (_cellItem && _cellItem->GetObject()->ActiveSelf())
        _cellItem->GetObject()->SetActive(false);
    BuildList();
    if (_btnContinue) {
        _btnContinue->onClick.RemoveAllListeners();
        Own(_btnContinue->onClick.AddListener([this] { OnClickContinue(); }));
        _btnContinue->GetObject()->SetActive(false);
    }
}

void ChooseLanguagePopup::BuildList()
{
    auto* languages = DataManager::Get().GetConfig<LanguageConfigSO>();
    if (!languages) {
        wp::Log::Error("No language table for the language popup.");
        return;
    }
    // A reference on purpose: the rows are passed addresses of these entries, and a local copy
    // would end with this function.
    const auto& list = languages->DataList;
    // The pattern row also tells where the list is: without it there is no parent and nothing is
    // cloned.
    wp::Object* listParent = _cellItem ? _cellItem->GetObject()->Parent() : nullptr;
    // Only missing rows are added, so a repeated call reuses the others: 5 entries and 3 rows make
    // 2 clones. A clone without a LanguageUIItem must end the loop, as the row list would
    // otherwise never grow.
    while (_languageUIList.size() < list.size() && listParent && _cellTemplate) {
        wp::Object* copy = _cellTemplate.Clone(GetRuntime(), listParent);
        auto* row = copy ? copy->GetComponent<LanguageUIItem>() : nullptr;
        if (!row)
            break;
        _languageUIList.push_back(row);
    }
    // Cloning may have stopped early, so both sizes bound the loop.
    for (size_t i = 0; i < list.size() && i < _languageUIList.size(); ++i)
        _languageUIList[i]->SetData(&list[i], [this, row = _languageUIList[i]] { OnClickLanguage(row); });
}

void ChooseLanguagePopup::OnShow()
{
    GetObject()->SetAsLastSibling();
    if (_continueTarget == ContinueTarget::Back) {
        auto* localization = GetRuntime().GetServices().Find<wp::Localization>();
        const std::string current = localization ? localization->CurrentLanguage() : std::string {};
        // Each row is set either way, which clears an old mark in the same pass; a row without
        // data stays unmarked.
        for (auto* row : _languageUIList)
            row->SetSelected(row->Data() && row->Data()->Language == current);
        if (_btnContinue)
            _btnContinue->GetObject()->SetActive(true);
    }
    // Runs last, so marks and button are in place before the base shows the popup.
    AnimatedPopup::OnShow();
}

void ChooseLanguagePopup::OnHide()
{
    AnimatedPopup::OnHide();
    _continueTarget = ContinueTarget::IntroPopup;
}

void ChooseLanguagePopup::OnClickLanguage(LanguageUIItem* item)
{
    if (!item || !item->Data())
        return;
    PlayClick();
    // All marks go before one is set, so two rows are never marked together.
    for (auto* row : _languageUIList)
        row->SetSelected(false);
    item->SetSelected(true);
    if (_btnContinue)
        _btnContinue->GetObject()->SetActive(true);
    const LanguageConfigItem& data = *item->Data();
    if (auto* localization = GetRuntime().GetServices().Find<wp::Localization>())
        localization->SetCurrentLanguage(data.Language);
    // The type is stored rather than the name; LanguageStartup::ApplyStoredLanguage turns it back
    // into the table's name.
    if (auto* user = DataManager::Get().GetData<UserData>())
        user->UserSaveData().LanguageType = data.Type;
}

void ChooseLanguagePopup::OnClickContinue()
{
    PlayClick();
    // Read before OnHide, which sets the target back to IntroPopup: read afterwards, a popup
    // opened with Back would lead to the intro too.
    const ContinueTarget target = _continueTarget;
    OnHide();
    if (target != ContinueTarget::IntroPopup)
        return;
    if (!_uiManager)
        return;
    // Found by its registry name: the intro belongs to the shell.
    if (auto* intro = _uiManager->GetPopupNamed("IntroPopup"))
        intro->OnShow();
}

wp::Object* ChooseLanguagePopup::Build(wp::Runtime& rt, wp::Object* parent)
{
    using L = PopupLayout;
    wp::Object* root = rt.CreateObject("ChooseLanguagePopup", parent);
    root->GetTransform().StretchToParent();
    root->AddComponent<wp::CanvasGroup>();
    auto* popup = root->AddComponent<ChooseLanguagePopup>();
    L::Shade(rt, root);

    // Like the settings panel, it stays above the MREC shown in the lower part of the screen, so
    // every language row can be tapped.
    constexpr float W = 900, H = 800;
    wp::Image* panel = L::Panel(rt, root, "_panel", { W, H });
    // The offset counts from the canvas centre: a top edge at 120 puts the panel's middle at 120 +
    // 400 = 520, and 520 - 960 = -440.
    L::PlaceCentred(*panel->GetObject(), { W, H }, { 0, 120 + H / 2 - 960 });
    wp::Object* p = panel->GetObject();
    popup->_panel = p;
    L::Label(rt, p, "Title", { 60, 34, W - 120, 150 }, "language_title", 60, wp::TextAnchor::MiddleCenter, L::Ink,
        true, true);

    wp::Object* list = L::Element(rt, p, "List", { 80, 210, 740, 360 });
    auto* layout = list->AddComponent<wp::VerticalLayoutGroup>();
    layout->SetSpacing(30);
    layout->SetChildAlignment(wp::TextAnchor::UpperCenter);
    // Rows keep the size their own Build gives them; the group only places them.
    layout->SetChildControlSize(false, false);
    layout->SetChildForceExpand(false, false);
    popup->_cellTemplate = wp::Template(
        "_cellItem", [](wp::Object* parent) { return LanguageUIItem::Build(parent->GetRuntime(), parent); });
    // Built at once so that BuildList can reach the list through its parent. It is not among the
    // language rows.
    wp::Object* cell = popup->_cellTemplate.Build(rt, list);
    popup->_cellItem = cell->GetComponent<LanguageUIItem>();
    cell->SetActive(false);

    // x = (900 - 520) / 2 = 190 and y = 800 - 170 = 630, 60 below the list's end at 210 + 360 =
    // 570.
    popup->_btnContinue = L::CaptionButton(rt, p, "_btnContinue", { (W - 520) / 2, H - 170, 520, 130 }, L::Accent,
        "continue");
    return root;
}

void ChooseLanguagePopup::RegisterTemplate(wp::ViewTemplates& templates)
{
    templates.Register(std::string(wp::ViewTemplates::kRootPath) + "ChooseLanguagePopup",
        [](wp::Object* parent) { return Build(parent->GetRuntime(), parent); });
}
