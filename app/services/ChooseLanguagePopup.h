#pragma once
#include "app/services/LanguageUIItem.h"
#include "app/shell/AnimatedPopup.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiRef.h"

#include <vector>

namespace wp {
class Button;
class Runtime;
class ViewTemplates;
} // namespace wp

// Lists the languages of the language table; picking one marks it, switches the localisation
// service to it (every localised text follows) and stores it as the user's LanguageType (saved
// with the next save of the user record). Continue appears once a language is picked.
//
// Continue leads on to the intro (the first-run road) unless the opener asked to come back:
// the settings popup does, and for it the current language is marked and Continue shown at once,
// so the user can leave without changing anything.
class ChooseLanguagePopup : public AnimatedPopup {
public:
    enum class ContinueTarget { IntroPopup, Back };

    void OnInit(UIManager* uiManager) override;
    void OnShow() override;
    void OnHide() override;

    // For the next showing only; hiding resets it to IntroPopup.
    void SetContinueTarget(ContinueTarget target) { _continueTarget = target; }
    ContinueTarget GetContinueTarget() const { return _continueTarget; }

    // The row handler (bound by the row template).
    void OnClickLanguage(LanguageUIItem* item);
    void OnClickContinue();

    const std::vector<LanguageUIItem*>& Rows() const { return _languageUIList; }

    // The view's template, registered under "Prefabs/ChooseLanguagePopup".
    static wp::Object* Build(wp::Runtime& runtime, wp::Object* parent);
    static void RegisterTemplate(wp::ViewTemplates& templates);

private:
    void BuildList();

    wp::UiRef<LanguageUIItem> _cellItem;
    wp::Template _cellTemplate;
    // Raw: rows this view clones under its own list; they go only with it or its next rebuild.
    std::vector<LanguageUIItem*> _languageUIList;
    wp::UiRef<wp::Button> _btnContinue;
    ContinueTarget _continueTarget { ContinueTarget::IntroPopup };
};
