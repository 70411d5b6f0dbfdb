/*
 * Runs the consent flow of GDPRManager from its first frame to the stored answer. ConsentRun uses
 * the local consent service, the real popup and taps through the input router, and shares a
 * preferences file between two runs to show that the answer lasts. ScriptedConsent replaces the
 * service where update, load or show has to fail. In both set-ups the services are provided before
 * the GDPRManager component is added and frames are stepped.
 */
#include "app/ads/GDPRManager.h"

#include "app/ads/ConsentFormPopup.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Localization.h"
#include "engine/platform/LocalConsent.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/InputRouter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace wp;
namespace fs = std::filesystem;

using wp::test::TempDir;

// One start of the loading scene with the consent service our start-up provides.
class ConsentRun {
public:
    // The directory decides what the run remembers: two runs on the same one share prefs.json, so
    // the second sees the first one's answer.
    explicit ConsentRun(const fs::path& dir)
    {
        Log::SetConsoleEnabled(false);
        // Opened before the consent service is built on these preferences, so that the service
        // works with the stored answer.
        rt.Prefs().Open(dir / "prefs.json");
        auto localization = std::make_shared<Localization>();
        (void)localization->LoadFile(fs::path(WP_SOURCE_DIR) / "content" / "localization.json");
        rt.GetServices().Provide<Localization>(localization);
        consent = std::make_shared<LocalConsent>(rt.Prefs(), rt.Dispatcher());
        consent->SetFormPresenter(ConsentFormPopup::Presenter(rt));
        rt.GetServices().Provide<ConsentService>(consent);
        // An empty scene is enough; the test needs a scene it can switch to while the form is up.
        rt.RegisterScene("Home", [](Runtime&) { });
        // Added last, when the services are in place. The flow does not begin here but with the
        // first frame.
        gdpr = rt.CreateObject("GDPRManager")->AddComponent<GDPRManager>();
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rt.Step(1.0 / 60);
    }

    // Null until a popup has been created, so callers assert on it before using it.
    ConsentFormPopup* Popup() { return rt.FindObjectOfType<ConsentFormPopup>(); }

    // Taps a button of the form through the input router.
    void Tap(const std::string& name)
    {
        // Needs an existing popup. A failed ASSERT in this helper ends the helper, not the test
        // that called it.
        Object* button = Popup()->GetObject()->FindDescendant(name);
        ASSERT_NE(button, nullptr) << name;
        Rect r = RectTransformUtility::CanvasRect(*button);
        auto& input = UiSystem::Install(rt).Input();
        // The hit test must return the button itself, which fails if something else lies over its
        // centre.
        ASSERT_EQ(input.PressTargetAt(r.Center()), button);
        input.TouchDown(0, r.Center());
        // A frame between press and release lets the router handle them as two separate steps of a
        // tap.
        Frames(1);
        input.TouchUp(0, r.Center());
        Frames(1);
    }

    Runtime rt;
    std::shared_ptr<LocalConsent> consent;
    GDPRManager* gdpr { nullptr };
};

// For each answer, one run gives it and a second run on the same directory must stay quiet.
TEST(GDPRManager, FirstRunAsksOnceAndTheAnswerIsKept)
{
    struct Case {
        std::string button;
        int stored;
    };
    for (const Case& c : { Case { "_btnAccept", 1 }, Case { "_btnDecline", 0 } }) {
        SCOPED_TRACE(c.button);
        // Declared outside the inner block, so the files outlive the first run and are still there
        // for the second.
        TempDir dir;
        {
            ConsentRun run(dir.path);
            EXPECT_EQ(run.Popup(), nullptr) << "nothing before the first frame";
            // Half a second of frames, enough for the info update, the form load and the popup.
            run.Frames(30);
            ASSERT_NE(run.Popup(), nullptr);
            EXPECT_TRUE(run.Popup()->IsShowing());
            EXPECT_EQ(run.Popup()->GetObject()->FindDescendant("Title")->GetComponent<Text>()->GetText(), "Your privacy");
            EXPECT_NE(run.gdpr->ConsentForm(), nullptr);

            // The loading scene ends while the form is up: the form stays.
            ASSERT_TRUE(run.rt.LoadScene("Home"));
            run.Frames(2);
            ASSERT_NE(run.Popup(), nullptr);
            EXPECT_TRUE(run.Popup()->IsShowing());

            run.Tap(c.button);
            run.Frames(3);
            EXPECT_FALSE(run.Popup()->IsShowing());
            EXPECT_EQ(run.Popup()->GetObject()->GetComponent<CanvasGroup>()->Alpha(), 0.f);
            EXPECT_EQ(run.consent->GetConsentStatus(), ConsentStatus::Obtained);
            // A second reader opens the file while the first run is still alive, which proves the
            // answer is saved when given and not at shutdown. The default of -1 keeps a missing
            // answer apart from a stored refusal, which is 0.
            Preferences onDisk;
            onDisk.Open(dir.path / "prefs.json");
            EXPECT_EQ(onDisk.GetInt(LocalConsent::AnswerKey, -1), c.stored);
        }
        ConsentRun next(dir.path);
        next.Frames(30);
        // Either outcome will do: no popup was created, or one exists but is hidden.
        EXPECT_TRUE(next.Popup() == nullptr || !next.Popup()->IsShowing()) << "answered once, never asked again";
        EXPECT_EQ(next.consent->PersonalisedAdsAccepted(), c.stored == 1);
    }
}

// A consent service whose answers are scripted: the errors of a real consent service cannot be
// produced by our local one.
class ScriptedConsent : public ConsentService, public ConsentForm {
public:
    explicit ScriptedConsent(MainThreadDispatcher& d) : dispatcher(d) { }
    void RequestConsentInfoUpdate(const ConsentRequestParameters& p, std::function<void(ConsentResult)> done) override
    {
        // Kept for the test to read. The field starts as true, so finding false proves that the
        // request was made and set it.
        underAgeAsked = p.tagForUnderAgeOfConsent;
        // Answers are posted to the dispatcher, so the callback runs after this call has returned.
        dispatcher.Post([this, done] { done(Answer(infoError)); });
    }
    bool IsConsentFormAvailable() const override { return true; }
    ConsentStatus GetConsentStatus() const override { return status; }
    void LoadConsentForm(LoadCallback done) override
    {
        ++loads;
        dispatcher.Post([this, done] {
            if (loadError)
                done(Unexpected(*loadError));
            else
                done(std::shared_ptr<ConsentForm>(self.lock()));
        });
    }
    void Show(std::function<void(ConsentResult)> done) override
    {
        ++shows;
        // Set even when showing fails. After a successful show this status is in place when the
        // form is loaded again, and the form must then not come up a second time.
        status = ConsentStatus::Obtained;
        dispatcher.Post([this, done] { done(Answer(showError)); });
    }
    static ConsentResult Answer(const std::optional<std::string>& error)
    {
        if (error)
            return Unexpected(*error);
        return {};
    }

    MainThreadDispatcher& dispatcher;
    // Weak, because a shared pointer to itself would keep the object alive for good. The test must
    // fill it in before the form is loaded.
    std::weak_ptr<ScriptedConsent> self;
    // What each step fails with; nothing: it succeeds.
    std::optional<std::string> infoError, loadError, showError;
    ConsentStatus status { ConsentStatus::Required };
    bool underAgeAsked { true };
    int loads { 0 }, shows { 0 };
};

// Each row lets one step fail, and the counts show where the flow stopped: an info error leaves 0
// loads and 0 shows, a load error 1 and 0, a show error 1 and 1.
TEST(GDPRManager, EachErrorIsLoggedAndEndsTheFlow)
{
    struct Case {
        std::string name;
        std::optional<std::string> info, load, show;
        std::string line;
        int loads, shows;
    };
    const std::vector<Case> cases = {
        { "info", "offline", {}, {}, "Consent information could not be updated: offline", 0, 0 },
        { "load", {}, "no form", {}, "Consent form could not be loaded: no form", 1, 0 },
        { "show", {}, {}, "dismissed badly", "Consent form could not be shown: dismissed badly", 1, 1 },
        // Without errors the form is loaded again after showing, and not shown again.
        { "none", {}, {}, {}, "", 2, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::SetConsoleEnabled(false);
        Runtime rt;
        auto scripted = std::make_shared<ScriptedConsent>(rt.Dispatcher());
        scripted->self = scripted;
        scripted->infoError = c.info;
        scripted->loadError = c.load;
        scripted->showError = c.show;
        rt.GetServices().Provide<ConsentService>(scripted);
        const int64_t mark = Log::Next();
        rt.CreateObject("GDPRManager")->AddComponent<GDPRManager>();
        for (int i = 0; i < 20; ++i)
            rt.Step(1.0 / 60);

        EXPECT_FALSE(scripted->underAgeAsked);
        EXPECT_EQ(scripted->loads, c.loads);
        EXPECT_EQ(scripted->shows, c.shows);
        int errors = 0;
        // The comparison adds 1 for an error line and 0 for other levels.
        for (auto& l : Log::Since(mark))
            errors += l.level == LogLevel::Error;
        if (c.line.empty()) {
            EXPECT_EQ(errors, 0);
        } else {
            // Exactly one error: a failed step must not be followed by a second complaint from a
            // later one.
            EXPECT_EQ(errors, 1);
            EXPECT_TRUE(Log::Contains(c.line, mark));
        }
    }
}

} // namespace
