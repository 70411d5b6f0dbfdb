#include "app/DemoTour.h"

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Tour {
public:
    Tour(wp::AutomationServer& server, fs::path dir) : _server(server), _dir(std::move(dir)) { }

    nlohmann::json Run(const nlohmann::json& request)
    {
        auto reply = nlohmann::json::parse(_server.HandleLine(request.dump()));
        if (reply["ok"] != true)
            _problems.push_back(request.dump() + " -> " + reply.value("error", std::string("?")));
        return reply;
    }
    nlohmann::json Quiet(const nlohmann::json& request) { return nlohmann::json::parse(_server.HandleLine(request.dump())); }

    void Advance(double seconds) { Run({ { "cmd", "advance" }, { "seconds", seconds } }); }
    void Shot(const std::string& name)
    {
        fs::path file = _dir / fmt::format("{:02}-{}.png", ++_count, name);
        if (Run({ { "cmd", "screenshot" }, { "file", file.string() } })["ok"] == true)
            _shots.push_back(file.string());
    }
    bool Showing(const std::string& kind, const std::string& view)
    {
        auto views = Quiet({ { "cmd", "views" } });
        return views.contains(kind) && views[kind].contains(view) && views[kind][view].value("showing", false);
    }
    bool Exists(const std::string& path) { return Quiet({ { "cmd", "find" }, { "path", path } }).value("found", false); }
    bool Visible(const std::string& path) { return Quiet({ { "cmd", "find" }, { "path", path } }).value("visible", false); }

    // A full-screen house ad may stand between a button and what it opens: photograph the first
    // one, wait for its close button and close it, as a person would.
    void CloseAd()
    {
        for (const char* view : { "//AdsInterstitial", "//AdsRewarded" }) {
            if (!Visible(view))
                continue;
            if (!_adShot) {
                Shot("interstitial-ad");
                _adShot = true;
            }
            std::string close = std::string(view) + "//Close";
            for (int i = 0; i < 40 && !Visible(close); ++i)
                Advance(0.25);
            Tap(close);
            Advance(1);
        }
    }
    std::string Scene() { return Quiet({ { "cmd", "state" } }).value("scene", std::string()); }
    bool Tap(const std::string& path) { return Run({ { "cmd", "tap" }, { "path", path } })["ok"] == true; }

    int Finish()
    {
        for (auto& s : _shots)
            std::printf("%s\n", s.c_str());
        for (auto& p : _problems)
            std::fprintf(stderr, "tour: %s\n", p.c_str());
        std::printf("demo tour: %zu screenshots in %s\n", _shots.size(), _dir.string().c_str());
        return _shots.empty() ? 1 : 0;
    }

private:
    wp::AutomationServer& _server;
    fs::path _dir;
    int _count { 0 };
    bool _adShot { false };
    std::vector<std::string> _shots;
    std::vector<std::string> _problems;
};

} // namespace

int RunDemoTour(wp::AutomationServer& server, const std::string& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    Tour tour(server, dir);

    tour.Run({ { "cmd", "frames" }, { "n", 1 } });
    tour.Advance(0.6);
    tour.Shot("loading");
    // A first run asks for consent before anything else.
    if (tour.Visible("//ConsentFormPopup//_btnAccept")) {
        tour.Shot("consent");
        tour.Tap("//ConsentFormPopup//_btnAccept");
    }
    for (int i = 0; i < 120 && tour.Scene() != "Home_Wobblepop_AR"; ++i)
        tour.Advance(0.25);
    tour.Advance(2.5);

    // Every intro page, then whichever button closes the intro.
    for (int page = 1; page <= 8 && tour.Showing("popups", "IntroPopup"); ++page) {
        tour.Shot(fmt::format("intro-page-{}", page));
        if (!tour.Tap("//IntroPopup//_btnNext"))
            break;
        tour.Advance(2.5);
        tour.CloseAd();
    }
    if (tour.Showing("popups", "IntroPopup")) {
        tour.Advance(2.5);
        tour.Tap("//IntroPopup//_btnStart");
        tour.Advance(0.5);
        tour.CloseAd();
    }
    tour.Advance(1.5);
    tour.Shot("home");

    if (tour.Tap("//HomeScreen//_btnSetting")) {
        tour.Advance(1);
        tour.CloseAd();
        tour.Shot("settings");
        tour.Tap("//SettingsPopup//_closeButtonBig");
        tour.Advance(1);
        tour.Shot("settings-closed");
    }
    return tour.Finish();
}
