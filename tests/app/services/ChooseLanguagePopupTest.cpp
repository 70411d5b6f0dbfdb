#include "app/services/ChooseLanguagePopup.h"

#include "app/services/LanguageStartup.h"
#include "app/shell/LocalizeText.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/app/services/ServicesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace servicestest;

// Stands in for the shell's intro, which Continue leads to on the first-run road.
class IntroStandIn : public PopupBase {
public:
    std::string GetName() const override { return "IntroPopup"; }
    int shown { 0 };
    // Counting the calls lets the test tell a single opening from a repeated one.
    void OnShow() override
    {
        PopupBase::OnShow();
        ++shown;
    }
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the caller still receives the null.
wp::Object* Find(UIBase* view, const std::string& name)
{
    wp::Object* o = view->GetObject()->FindDescendant(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
}

class ChooseLanguagePopupTest : public ::testing::Test {
protected:
    // Registered before the test body runs, so the template is there when Continue asks for the
    // popup.
    ChooseLanguagePopupTest()
    {
        wp::ViewTemplates::Of(run.rt).Register("Prefabs/IntroPopup", [](wp::Object* parent) {
            wp::Object* o = parent->GetRuntime().CreateObject("IntroPopup", parent);
            o->AddComponent<IntroStandIn>();
            return o;
        });
    }

    // Declared before run, which is built from its path and destroyed first, so the folder
    // outlasts the runtime using it.
    TempDir dir;
    HomeUiRun run { dir.path };
};

TEST_F(ChooseLanguagePopupTest, PickingMovesTheMarkKeepsContinueAndSwitchesTheTexts)
{
    auto* popup = run.ui->ShowPopup<ChooseLanguagePopup>();
    ASSERT_NE(popup, nullptr);
    run.Frames(30);
    wp::Object* title = Find(popup, "Title");
    wp::Object* cont = Find(popup, "_btnContinue");
    EXPECT_EQ(title->GetComponent<wp::Text>()->GetText(), "Choose your language");
    EXPECT_FALSE(Find(popup, "_cellItem")->ActiveSelf()) << "the row template stays hidden";
    // Continue stays hidden until a first pick, so the player cannot go on without choosing.
    EXPECT_FALSE(cont->ActiveSelf());

    // One row per language, in table order, filled from the table.
    ASSERT_EQ(popup->Rows().size(), 2u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "English", "flag_english.png" }, { "Vietnamese", "flag_vietnamese.png" } };
    for (size_t i = 0; i < expected.size(); ++i) {
        LanguageUIItem* row = popup->Rows()[i];
        EXPECT_EQ(row->GetObject()->Name(), "_cellItem (" + std::to_string(i) + ")");
        EXPECT_TRUE(row->GetObject()->ActiveSelf());
        EXPECT_FALSE(row->IsSelected());
        EXPECT_EQ(row->GetObject()->FindDescendant("_txtName")->GetComponent<wp::Text>()->GetText(), expected[i].first);
        EXPECT_EQ(row->GetObject()->FindDescendant("_imgIcon")->GetComponent<wp::Image>()->Sprite(), expected[i].second);
    }

    struct Pick {
        size_t row;
        std::string language;
        LanguageEnum type;
        std::string title;
    };
    // Starts with Vietnamese because English is current already, then goes back and forth, so each
    // pick is a real change and the mark has to leave the earlier row.
    const std::vector<Pick> picks = {
        { 1, "Vietnamese", LanguageEnum::Vietnamese, "Chọn ngôn ngữ" },
        { 0, "English", LanguageEnum::English, "Choose your language" },
        { 1, "Vietnamese", LanguageEnum::Vietnamese, "Chọn ngôn ngữ" },
    };
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.language);
        // Taken before the tap, so front() is the first feedback of this pick and not of an
        // earlier one.
        const int64_t mark = run.rt.Events().Next();
        // Through the input router, as a person taps.
        EXPECT_EQ(run.Tap(popup->Rows()[pick.row]->GetObject()), popup->Rows()[pick.row]->GetObject());
        EXPECT_EQ(run.Feedback(mark).front(), "sound:play:click:unmuted");
        for (size_t i = 0; i < popup->Rows().size(); ++i)
            EXPECT_EQ(popup->Rows()[i]->IsSelected(), i == pick.row);
        EXPECT_TRUE(cont->ActiveSelf());
        EXPECT_EQ(run.localization->CurrentLanguage(), pick.language);
        EXPECT_EQ(run.user->UserSaveData().LanguageType, pick.type);
        EXPECT_EQ(title->GetComponent<wp::Text>()->GetText(), pick.title);
    }
    EXPECT_FALSE(run.rt.Prefs().HasKey("UserData")) << "stored with the next save of the user record";

    run.Tap(cont);
    EXPECT_FALSE(popup->IsShowing());
    auto* intro = dynamic_cast<IntroStandIn*>(run.ui->GetPopupNamed("IntroPopup"));
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->shown, 1);
}

TEST_F(ChooseLanguagePopupTest, TheStoredLanguageAppliesAtTheNextStart)
{
    auto* popup = run.ui->ShowPopup<ChooseLanguagePopup>();
    ASSERT_NE(popup, nullptr);
    // Calls the handler directly, as the road through the input router is covered by the test
    // above.
    popup->OnClickLanguage(popup->Rows()[1]);
    run.rt.Pause(true); // the user record is saved when the app goes to the background
    run.rt.Pause(false);

    HomeUiRun next(dir.path);
    EXPECT_EQ(next.localization->CurrentLanguage(), "English") << "the service starts in the table's first language";
    auto* label = next.rt.CreateObject("Label")->AddComponent<wp::Text>();
    // The key is set as plain text first; LocalizeText takes it from there when it is added.
    label->SetText("home_settings");
    label->GetObject()->AddComponent<LocalizeText>();
    EXPECT_EQ(label->GetText(), "Settings");
    // Created after the label, so the label has to follow the language change and not just start
    // out in the right language.
    next.rt.CreateObject("LanguageStartup")->AddComponent<LanguageStartup>();
    next.Frames(1);
    EXPECT_EQ(next.localization->CurrentLanguage(), "Vietnamese");
    EXPECT_EQ(label->GetText(), "Cài đặt");
}

} // namespace
