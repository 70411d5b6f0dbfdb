#pragma once
#include "engine/automation/AutomationServer.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

// Drives the app through the automation commands for the demo tour, as a person would, and keeps
// the screenshots it takes and any command that failed. Each mode's walk lives in its own file
// (TourSteps.h) and uses only these helpers.
// What the tour's index page says about the run, so a picture can be taken again the same way.
struct TourRunFacts {
    std::string version;
    unsigned long long seed { 0 };
    std::string size; // of the pictures, WxH
};

class TourDriver {
public:
    using RunFacts = TourRunFacts;

    TourDriver(wp::AutomationServer& server, std::filesystem::path dir, RunFacts facts = {});

    // Runs one command; a failed one is remembered and printed at the end.
    nlohmann::json Run(const nlohmann::json& request);
    // Runs one command whose failure is expected now and then (looking for something).
    nlohmann::json Quiet(const nlohmann::json& request);

    void Advance(double seconds);
    void Frames(int n);
    // The pictures after this belong to one part of the app (a section of the index page).
    void Section(const std::string& title);
    // Writes the next numbered screenshot, "NN-name.png"; caption says what was done to get there.
    void Shot(const std::string& name, const std::string& caption);
    // The same, unless a picture of that name was taken already (screens met more than once).
    void ShotOnce(const std::string& name, const std::string& caption);
    // Checks that a tap at the centre of each control shown on the top-most view reaches it; a
    // control that cannot be reached is a problem of the tour.
    void CheckReach(const std::string& where);
    bool Showing(const std::string& kind, const std::string& view);
    bool Exists(const std::string& path);
    bool Visible(const std::string& path);
    bool Tap(const std::string& path);
    void Set(const std::string& key, const nlohmann::json& value);
    std::string Scene();
    std::string Mode();
    // Waits (in steps of 0.25 s, up to seconds) until path is visible; true when it is.
    bool WaitVisible(const std::string& path, double seconds);

    // A full-screen house ad (and the full-screen native ad after it) may stand between a button
    // and what it opens: photograph the first one, wait for its close button and close it, as a
    // person would.
    void CloseAd();

    // The random incoming call may ring in the middle of another walk: decline it, as a person
    // busy with something else would. True when one was declined.
    bool DeclineIncomingCall();

    // A chat note or a call that came in at the moment of a tap may have taken the walk
    // elsewhere: back to the home screen, as a person would, before the next walk. Does nothing
    // (and lets no time pass) when the home screen is already the one showing.
    void BackHome();

    // Writes index.html (the pictures in order by section, with what was done, their names and
    // the run's version, seed and size) beside the screenshots, prints
    // the screenshots and problems; the tour's exit status.
    int Finish();

private:
    std::string IndexPage() const;

    wp::AutomationServer& _server;
    std::filesystem::path _dir;
    int _count { 0 };
    std::set<std::string> _names;
    // Declining a call taps too: no second decline from within the first.
    bool _declining { false };
    struct Picture {
        std::string file;
        std::string name;
        std::string caption;
        size_t section { 0 };
    };
    RunFacts _facts;
    std::vector<std::string> _sections;
    std::vector<Picture> _shots;
    std::vector<std::string> _problems;
};
