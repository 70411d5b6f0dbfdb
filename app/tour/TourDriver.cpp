/*
 * Plays a person using the app by sending JSON requests to the automation server and collecting
 * numbered screenshots, which end up on an HTML index page. Actions go through Run, which notes
 * each refusal and carries on, while questions about the state go through Quiet, which notes
 * nothing. Tap, DeclineIncomingCall and CloseAd call one another, because a call, a chat note or
 * an ad may come up between two steps of a walk. Section is called before the shots that belong to
 * it, and Finish comes last, as it writes out what has been gathered.
 */
#include "app/tour/TourDriver.h"

#include "engine/platform/FileStore.h"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

namespace fs = std::filesystem;

TourDriver::TourDriver(wp::AutomationServer& server, fs::path dir, RunFacts facts)
    : _server(server), _dir(std::move(dir)), _facts(std::move(facts))
{
}

// Sends the request as one line and parses the reply. A refusal does not stop the walk: it is
// added to _problems with the request's text, and the caller can look at "ok". A reply without
// "ok" counts as refused too, since the missing key reads as null; a reply that is not JSON makes
// parse throw.
nlohmann::json TourDriver::Run(const nlohmann::json& request)
{
    auto reply = nlohmann::json::parse(_server.HandleLine(request.dump()));
    if (reply["ok"] != true)
        _problems.push_back(request.dump() + " -> " + reply.value("error", std::string("?")));
    return reply;
}

// For questions where "no" is a normal answer: WaitVisible may ask many times before a view
// appears, and through Run a refused question would land in _problems.
nlohmann::json TourDriver::Quiet(const nlohmann::json& request)
{
    return nlohmann::json::parse(_server.HandleLine(request.dump()));
}

void TourDriver::Advance(double seconds) { Run({ { "cmd", "advance" }, { "seconds", seconds } }); }

void TourDriver::Frames(int n) { Run({ { "cmd", "frames" }, { "n", n } }); }

void TourDriver::Section(const std::string& title) { _sections.push_back(title); }

// The number is used up and the name remembered before the screenshot is tried. After a failed 07
// the next picture is therefore 08, and ShotOnce does not try that name again.
void TourDriver::Shot(const std::string& name, const std::string& caption)
{
    fs::path file = _dir / fmt::format("{:02}-{}.png", ++_count, name);
    _names.insert(name);
    // The shot belongs to the latest section. With no section yet the index is 0, which matches
    // the single "The app" title in IndexPage; size() - 1 would wrap round there and fit no
    // section.
    if (Run({ { "cmd", "screenshot" }, { "file", file.string() } })["ok"] == true)
        _shots.push_back({ file.string(), name, caption, _sections.empty() ? 0 : _sections.size() - 1 });
    CheckReach(file.filename().string());
}

void TourDriver::CheckReach(const std::string& where)
{
    // Every control a person sees on the top-most view must take a tap at its centre: one under
    // an ad or another view is a fault, whatever the screen.
    auto reach = Run({ { "cmd", "reach" } });
    // A reply without "faults" adds nothing. A "hit" that is not a string means that the tap would
    // land on nothing.
    for (const auto& fault : reach.value("faults", nlohmann::json::array()))
        _problems.push_back(fmt::format("unreachable on {}: {} (the tap goes to {})", where,
            fault.value("element", std::string("?")),
            fault["hit"].is_string() ? fault["hit"].get<std::string>() : std::string("nothing")));
}

// CloseAd runs after many taps, so its ads would otherwise be pictured again and again. The name
// alone decides: the first caller's caption stays, also where a walk and CloseAd share a name.
void TourDriver::ShotOnce(const std::string& name, const std::string& caption)
{
    if (!_names.count(name))
        Shot(name, caption);
}

// kind is a group in the reply, such as "popups" or "screens". Both keys are checked before
// indexing, so an unknown group or view gives false.
bool TourDriver::Showing(const std::string& kind, const std::string& view)
{
    auto views = Quiet({ { "cmd", "views" } });
    return views.contains(kind) && views[kind].contains(view) && views[kind][view].value("showing", false);
}

// True for an element that is found even if it is hidden; Visible asks for more.
bool TourDriver::Exists(const std::string& path)
{
    return Quiet({ { "cmd", "find" }, { "path", path } }).value("found", false);
}

bool TourDriver::Visible(const std::string& path)
{
    return Quiet({ { "cmd", "find" }, { "path", path } }).value("visible", false);
}

// Clears the way as a person would, first a ringing call, then a chat note, and only then sends
// the tap. Paths inside SingleCallPopup skip the first step, or the call walk could never accept a
// call. Returns whether the server took the tap.
bool TourDriver::Tap(const std::string& path)
{
    // The random incoming call may ring in the middle of any walk (when depends on how long the
    // walks before took): a person busy with something else declines it before going on.
    if (!_declining && path.find("SingleCallPopup") == std::string::npos
        && Visible("//SingleCallPopup//_phoneRingStep//_btnDecline")) {
        // DeclineIncomingCall taps as well, and its CloseAd taps paths outside the call popup; the
        // flag keeps those from starting another decline.
        _declining = true;
        DeclineIncomingCall();
        _declining = false;
    }
    // A chat note over the top of the screen takes the touches meant for what is under it (the
    // back buttons): like a person, wait for it to slide away first. Slid away it stays showing,
    // above the screen's top edge.
    auto noteCovers = [this] {
        // rect[1] + rect[3] is the note's lower edge, counted from the top of the screen. A note
        // 200 high covers at y = 20 (220 > 1) but not at y = -200 (0).
        auto note = Quiet({ { "cmd", "find" }, { "path", "//ChatNotificationPopup/_chatRect" } });
        const auto rect = note.value("rect", nlohmann::json::array());
        return note.value("visible", false) && note.value("alpha", 0.0) > 0 && rect.size() == 4
            && rect[1].get<double>() + rect[3].get<double>() > 1;
    };
    // Waits at most 20 × 0.25 = 5 s, then taps anyway. A tap on the note itself must not wait, or
    // the note would be gone.
    if (path.find("ChatNotificationPopup") == std::string::npos)
        for (int i = 0; i < 20 && noteCovers(); ++i)
            Advance(0.25);
    return Run({ { "cmd", "tap" }, { "path", path } })["ok"] == true;
}

void TourDriver::Set(const std::string& key, const nlohmann::json& value)
{
    Run({ { "cmd", "set" }, { "key", key }, { "value", value } });
}

std::string TourDriver::Scene() { return Quiet({ { "cmd", "state" } }).value("scene", std::string()); }

std::string TourDriver::Mode() { return Quiet({ { "cmd", "state" } }).value("mode", std::string()); }

// Looks before each quarter second and once more at the end, so a view already there costs no time
// and 0 seconds means a single look. Other lengths round up to whole quarters: 0.3 gives two
// steps, 0.5 s. Running out of time is not noted as a problem.
bool TourDriver::WaitVisible(const std::string& path, double seconds)
{
    for (double waited = 0; waited < seconds; waited += 0.25) {
        if (Visible(path))
            return true;
        Advance(0.25);
    }
    return Visible(path);
}

// Does nothing when no ad is up, so walks can call it after any step that might bring one.
void TourDriver::CloseAd()
{
    for (const char* view : { "//AdsInterstitial", "//AdsRewarded", "//AdsDirectInterstitial", "//AdsAppOpen" }) {
        if (!Visible(view))
            continue;
        ShotOnce("interstitial-ad", "A full-screen ad came up before the next screen; it closes after a few seconds.");
        std::string close = std::string(view) + "//Close";
        // The result is not needed: if the button never comes, the tap that follows is refused and
        // noted by Run.
        WaitVisible(close, 10);
        Tap(close);
        Advance(1);
    }
    // An interstitial may be followed by the full-screen native ad; its close buttons come after
    // a few seconds.
    const std::string native = "//NativeFullScreenHolder//_closeBtn";
    // The ad item only has to exist, but the backdrop has to be visible, so a hidden holder is
    // left alone.
    if (Exists("//NativeFullScreenHolder//itemNativeAds") && Visible("//NativeFullScreenHolder//Backdrop")) {
        WaitVisible(native, 10);
        ShotOnce("native-full-screen", "After the full-screen ad, the full-screen native ad; its close button comes after a few seconds.");
        Tap(native);
        Advance(1);
    }
}

namespace {

// Makes text fit for HTML content and double-quoted attributes; a single quote passes unchanged,
// so attributes must not use those. Each input character is handled once, so the & of an added
// entity is not escaped again.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

// Builds the whole page in memory from the shots, sections, facts and problems. Images are linked
// by bare file name, so the page works only beside its pictures, but the folder can be moved.
std::string TourDriver::IndexPage() const
{
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>Wobblepop demo tour</title>\n<style>\n"
                       "body { font-family: sans-serif; background: #222; color: #eee; margin: 0 auto; padding: 1em 1.5em 3em; max-width: 1400px; line-height: 1.4; }\n"
                       "h1 { margin: .3em 0; } h2 { margin: 1.6em 0 .6em; border-bottom: 1px solid #555; padding-bottom: .2em; }\n"
                       "a { color: #9cf; } nav { display: flex; flex-wrap: wrap; gap: .3em 1em; } nav a { white-space: nowrap; }\n"
                       "code { white-space: nowrap; }\n"
                       ".facts { color: #bbb; }\n"
                       ".grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(220px, 1fr)); gap: 1.4em 1.2em; }\n"
                       "figure { margin: 0; }\n"
                       "figure img { display: block; width: 100%; height: auto; border: 1px solid #555; border-radius: 6px; }\n"
                       "figcaption { margin-top: .4em; font-size: .9em; color: #999; }\n"
                       "figcaption p { margin: 0 0 .2em; color: #eee; font-size: 1.05em; }\n"
                       "@media (max-width: 600px) { body { padding: .6em .8em 2em; } h1 { font-size: 1.5em; } code { white-space: normal; overflow-wrap: anywhere; } .grid { grid-template-columns: repeat(2, 1fr); gap: 1em .7em; } }\n"
                       "</style>\n</head>\n<body>\n<h1>Wobblepop demo tour</h1>\n";
    // The command names the size only when it differs from 1080x1920: seed 7 at 720x1280 ends in
    // "--seed 7 --size 720x1280", while an empty size adds nothing.
    page += fmt::format("<p class=\"facts\">{} pictures, in the order a first-time user meets the screens. Version {}, seed {}, "
                        "pictures {} pixels. The same command gives the same pictures: "
                        "<code>wobblepop --headless --tour DIR --seed {}{}</code>.</p>\n",
        _shots.size(), Escaped(_facts.version.empty() ? "?" : _facts.version), _facts.seed, Escaped(_facts.size.empty() ? "?" : _facts.size), _facts.seed,
        _facts.size.empty() || _facts.size == "1080x1920" ? "" : " --size " + Escaped(_facts.size));
    std::vector<std::string> titles = _sections.empty() ? std::vector<std::string> { "The app" } : _sections;
    page += "<nav>";
    for (size_t i = 0; i < titles.size(); ++i)
        page += fmt::format("\n<a href=\"#part-{}\">{}</a>", i + 1, Escaped(titles[i]));
    page += "\n</nav>\n";
    // Shots keep the order they were taken in. A section without shots still gets its heading, so
    // its link in the navigation has a target.
    for (size_t section = 0; section < titles.size(); ++section) {
        page += fmt::format("<section id=\"part-{}\">\n<h2>{}</h2>\n<div class=\"grid\">\n", section + 1, Escaped(titles[section]));
        for (const auto& shot : _shots) {
            if (shot.section != section)
                continue;
            const std::string file = fs::path(shot.file).filename().string();
            // "07-settings.png" is numbered 7.
            const std::string stem = fs::path(shot.file).stem().string();
            // Cuts at the first hyphen, since names contain hyphens too: "12-call-ended" gives 12.
            const int number = std::atoi(stem.substr(0, stem.find('-')).c_str());
            page += fmt::format("<figure><a href=\"{0}\"><img src=\"{0}\" alt=\"{1}\" loading=\"lazy\"></a>"
                                "<figcaption><p>{2}</p>{3}. {1}</figcaption></figure>\n",
                Escaped(file), Escaped(shot.name), Escaped(shot.caption), number);
        }
        page += "</div>\n</section>\n";
    }
    // Counts unreachable controls as well as refused requests. A failure to write this page comes
    // too late to be counted here.
    if (!_problems.empty())
        page += fmt::format("<p>{} tour steps failed; the tour's standard error lists them.</p>\n", _problems.size());
    page += "</body>\n</html>\n";
    return page;
}

// Returns false at once when no call popup is showing, so it can be polled in a loop. True means
// that a decline was carried out, which took app time and may have left another screen showing;
// callers then check where they are.
bool TourDriver::DeclineIncomingCall()
{
    if (!Showing("popups", "SingleCallPopup") || !WaitVisible("//SingleCallPopup//_btnDecline", 3))
        return false;
    Advance(1.5); // the buttons slide in
    Tap("//SingleCallPopup//_btnDecline");
    // A declined call still ends on its ended step, which the user closes.
    if (WaitVisible("//SingleCallPopup//_callEndedStep//_btnClose", 5)) {
        Advance(0.5);
        Tap("//SingleCallPopup//_callEndedStep//_btnClose");
    }
    Advance(1);
    CloseAd();
    return true;
}

// Closes one screen per round until only the home screen shows. The limit of 8 rounds ends the
// loop if a back button leads nowhere.
void TourDriver::BackHome()
{
    // The first visible button is used, so inner views come before those they were opened from:
    // the viewer, then the album, then AR.
    static const char* const backs[] = { "//RecordShowerScreen//_backButton", "//AlbumRecordScreen//_backButton",
        "//_goSubContent//_btnBack", "//_goMainContent//_btnBack", "//ScreenAR//_backButton", "//CallScreen//_btnBack",
        "//ZezIzaScreen//_goMainContent//_btnBack", "//ZezIzaScreen//_btnBack",
        "//MusicPlayerSpace.MusicPlayerScreen//_backButton" };
    for (int step = 0; step < 8; ++step) {
        DeclineIncomingCall();
        auto views = Quiet({ { "cmd", "views" } });
        bool elsewhere = false;
        if (views.contains("screens"))
            for (auto& [name, view] : views["screens"].items())
                elsewhere |= name != "HomeScreen" && view.value("showing", false);
        if (!elsewhere)
            return;
        bool tapped = false;
        for (const char* back : backs)
            if (Visible(back)) {
                tapped = Tap(back);
                break;
            }
        // No back button in sight, or its tap was refused: another round would only meet the same
        // state.
        if (!tapped)
            return;
        Advance(1);
        CloseAd();
    }
}

// Picture paths go to standard output and problems to standard error. The result is an exit code
// that is 1 only when there are no pictures; noted problems do not change it.
int TourDriver::Finish()
{
    // Written before the problems are printed, so that a failed write is listed with them.
    if (auto written = wp::FileStore::WriteAtomically(_dir / "index.html", IndexPage()); !written)
        _problems.push_back("the index page could not be written: " + written.error());
    for (auto& s : _shots)
        std::printf("%s\n", s.file.c_str());
    for (auto& p : _problems)
        std::fprintf(stderr, "tour: %s\n", p.c_str());
    std::printf("demo tour: %zu screenshots in %s (index.html shows them in order)\n", _shots.size(), _dir.string().c_str());
    return _shots.empty() ? 1 : 0;
}
