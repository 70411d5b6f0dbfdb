/*
 * Walks LocalConsent through its flow: update the consent information, load a form, show it and
 * store the answer. The fixture plays the app's part by keeping the form's answer function in
 * pending, so a test decides when and how the user replies. Results arrive through the dispatcher,
 * so they are visible only after a drain.
 */
#include "engine/platform/LocalConsent.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace wp {
namespace {

class LocalConsentTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }

    // The presenter the app would give: remembers the pending answer for the test to give.
    void UseForm()
    {
        consent.SetFormPresenter([this](std::function<void(bool)> answer) {
            ++presented;
            pending = std::move(answer);
        });
    }

    std::shared_ptr<ConsentForm> Load()
    {
        std::shared_ptr<ConsentForm> form;
        std::optional<std::string> error;
        consent.LoadConsentForm([&](Expected<std::shared_ptr<ConsentForm>> f) {
            if (f)
                form = std::move(*f);
            else
                error = f.error();
        });
        EXPECT_EQ(form, nullptr) << "answers come in a later drain";
        dispatcher.Drain();
        // Kept for the caller, since the returned pointer alone cannot tell why there is no form.
        lastError = error;
        return form;
    }

    // consent takes both of these when it is built, so they have to be declared before it.
    Preferences prefs;
    MainThreadDispatcher dispatcher;
    LocalConsent consent { prefs, dispatcher };
    std::function<void(bool)> pending;
    int presented { 0 };
    std::optional<std::string> lastError;

    // The error text of an answer, nothing for a success.
    static std::optional<std::string> ErrorOf(const ConsentResult& result)
    {
        if (result)
            return std::nullopt;
        return result.error();
    }
};

TEST_F(LocalConsentTest, RequiredUntilAnsweredThenObtained)
{
    UseForm();
    EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Unknown);
    // No form is on offer before the information update, even though a presenter is already set.
    EXPECT_FALSE(consent.IsConsentFormAvailable());
    bool updated = false;
    consent.RequestConsentInfoUpdate({}, [&](ConsentResult e) { updated = e.has_value(); });
    dispatcher.Drain();
    EXPECT_TRUE(updated);
    EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Required);

    auto form = Load();
    ASSERT_NE(form, nullptr);
    // The outer optional tells whether the callback ran, the inner one holds its error text and is
    // empty for a success.
    std::optional<std::optional<std::string>> dismissed;
    form->Show([&](ConsentResult e) { dismissed = ErrorOf(e); });
    EXPECT_EQ(presented, 1);
    // The first showing is still unanswered, so only this second call gets a result, and it is an
    // error.
    form->Show([&](ConsentResult e) { dismissed = ErrorOf(e); });
    dispatcher.Drain();
    ASSERT_TRUE(dismissed);
    EXPECT_EQ(*dismissed, "the consent form is already showing");

    dismissed.reset();
    // Refusing personalised ads is an answer too: the status becomes Obtained, while
    // PersonalisedAdsAccepted holds the false.
    pending(false);
    pending(true); // a second answer from the same showing is ignored
    dispatcher.Drain();
    ASSERT_TRUE(dismissed);
    EXPECT_FALSE(*dismissed);
    EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::Obtained);
    EXPECT_EQ(consent.PersonalisedAdsAccepted(), false);
    // The refusal is stored as 0; the default of -1 would show up if the key had not been written.
    EXPECT_EQ(prefs.GetInt(LocalConsent::AnswerKey, -1), 0);
}

TEST_F(LocalConsentTest, UnderAgeUsersAreNotAskedAndNoPresenterMeansNoForm)
{
    consent.RequestConsentInfoUpdate({ .tagForUnderAgeOfConsent = true }, {});
    dispatcher.Drain();
    EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::NotRequired);
    EXPECT_FALSE(consent.IsConsentFormAvailable());
    EXPECT_EQ(Load(), nullptr);
    EXPECT_EQ(lastError, "no consent form is available");
    // Empty rather than false, because the question was never put.
    EXPECT_EQ(consent.PersonalisedAdsAccepted(), std::nullopt);
}

TEST_F(LocalConsentTest, WhereConsentIsNotNeededNobodyIsAskedAndNothingIsStored)
{
    UseForm();
    consent.SetConsentNeeded(false);
    consent.RequestConsentInfoUpdate({}, {});
    dispatcher.Drain();
    EXPECT_EQ(consent.GetConsentStatus(), ConsentStatus::NotRequired);
    EXPECT_EQ(presented, 0);
    // The absent key keeps "not needed here" apart from a real refusal, which is stored as 0.
    EXPECT_FALSE(prefs.HasKey(LocalConsent::AnswerKey));
}

} // namespace
} // namespace wp
