/*
 * Checks that LocalizeText turns a key into the current language's text and keeps it up to date.
 * The tests write the key into a text, add the component, then switch the language on the service,
 * which tells its listeners. Inactive texts, destroyed texts and unknown keys are the edge cases.
 */
#include "app/shell/LocalizeText.h"

#include "engine/ui/Text.h"
#include "tests/app/services/ServicesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace servicestest;

// Sets the text before the caller adds LocalizeText, which reads its key from it.
wp::Text* AddText(wp::Runtime& rt, const std::string& name, const std::string& authored, wp::Object* parent = nullptr)
{
    auto* text = rt.CreateObject(name, parent)->AddComponent<wp::Text>();
    text->SetText(authored);
    return text;
}

TEST(LocalizeText, TextsFollowTheLanguage)
{
    TempDir dir;
    ServicesRun run(dir.path);
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(run.localization->CurrentLanguage(), "English");

    wp::Text* title = AddText(run.rt, "Title", "settings_title");
    title->GetObject()->AddComponent<LocalizeText>();
    wp::Text* custom = AddText(run.rt, "Custom", "placeholder");
    // SetKey() replaces the key taken from the text, so "placeholder" is never looked up again.
    custom->GetObject()->AddComponent<LocalizeText>()->SetKey("close");
    EXPECT_EQ(title->GetText(), "Settings");
    EXPECT_EQ(custom->GetText(), "Close");

    // A hidden text catches up when it becomes active.
    wp::Object* hiddenRoot = run.rt.CreateObject("Hidden");
    wp::Text* hidden = AddText(run.rt, "Label", "settings_music", hiddenRoot);
    hidden->GetObject()->AddComponent<LocalizeText>();
    // Hidden before the switch, so the label still has to change once it is shown.
    hiddenRoot->SetActive(false);

    ASSERT_TRUE(run.localization->SetCurrentLanguage("Vietnamese"));
    EXPECT_EQ(title->GetText(), "Cài đặt");
    EXPECT_EQ(custom->GetText(), "Đóng");
    hiddenRoot->SetActive(true);
    EXPECT_EQ(hidden->GetText(), "Nhạc nền");

    ASSERT_TRUE(run.localization->SetCurrentLanguage("English"));
    EXPECT_EQ(title->GetText(), "Settings");
    EXPECT_EQ(hidden->GetText(), "Music");
}

TEST(LocalizeText, DestroyedTextsLeaveTheLanguageEvent)
{
    TempDir dir;
    ServicesRun run(dir.path);
    wp::Text* a = AddText(run.rt, "A", "close");
    a->GetObject()->AddComponent<LocalizeText>();
    wp::Text* b = AddText(run.rt, "B", "back");
    b->GetObject()->AddComponent<LocalizeText>();
    // Each live LocalizeText holds one listener on the service.
    EXPECT_EQ(run.localization->ListenerCount(), 2u);

    run.rt.Destroy(a->GetObject());
    // The count is read after a frame has passed, which gives the destruction time to complete.
    run.Frames(1);
    EXPECT_EQ(run.localization->ListenerCount(), 1u);
    ASSERT_TRUE(run.localization->SetCurrentLanguage("Vietnamese"));
    EXPECT_EQ(b->GetText(), "Quay lại");
}

TEST(LocalizeText, AnUnknownKeyShowsTheKey)
{
    TempDir dir;
    ServicesRun run(dir.path);
    wp::Text* t = AddText(run.rt, "T", "no_such_key");
    t->GetObject()->AddComponent<LocalizeText>();
    // The key itself stays visible, not an empty text.
    EXPECT_EQ(t->GetText(), "no_such_key");
}

} // namespace
