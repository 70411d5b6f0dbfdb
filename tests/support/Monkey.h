#pragma once
#include "tests/support/AppProcess.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace wp::test {

// A seeded random user: taps, drags, holds, types, sends the app to the background and back,
// flips the phone's knobs (reachability, ad fill, camera, permissions) and lets time pass. It finds
// what to touch from the app's own `tree` and `find` replies, so every screen the app can reach
// is walked without a list of screens to keep up to date. The same seed replays the same session
// against the same app.
class Monkey {
public:
    Monkey(AppProcess& app, uint64_t seed);

    // One random action and the time after it; throws when the app stops answering (AppProcess)
    // and returns what it did. After each step the app must still answer `state`.
    std::string Step();

    // Virtual (real-time clock of the headless app) seconds since the start.
    double Seconds() const { return _seconds; }
    // The last steps, oldest first: what to replay when something breaks.
    std::string Recent() const;
    // Replies with "ok": false so far (allowed: a button may vanish between looking and tapping).
    int Refused() const { return _refused; }
    // Taps aimed at a control of the top-most view that some other element took, with what
    // took them: each one is a control a person cannot reach.
    const std::vector<std::string>& Unreached() const { return _unreached; }

private:
    struct Target {
        std::string path;
        std::string name;
        std::vector<float> rect;
    };
    nlohmann::json Send(const nlohmann::json& request);
    std::vector<std::string> VisiblePaths();
    std::vector<Target> Touchable(int wanted);
    void Advance(double seconds);
    void NoteHit(const std::string& aimed, const nlohmann::json& hit);
    std::string ControlOf(const Target& target);
    void CheckReached(const std::string& control, const Target& aimed, const nlohmann::json& hit);
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(_random); }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }
    bool Chance(double p) { return Uniform(0, 1) < p; }

    AppProcess& _app;
    std::mt19937_64 _random;
    double _seconds { 0 };
    double _started { -1 };
    bool _paused { false };
    bool _holding { false };
    int _refused { 0 };
    // The parent of whatever took the last tap meant for something else (an ad, a popup's shade):
    // what lies on top, tried first next time, as a person would look for its close button.
    std::string _onTop;
    std::deque<std::string> _recent;
    std::vector<std::string> _unreached;
    // The top-most view when the last checked tap was aimed.
    nlohmann::json _reachView;
};

// A positive number from the environment (WP_SOAK_MINUTES, WP_SOAK_SEED, ...), or the fallback
// when it is unset or not a positive number.
double SoakSetting(const char* name, double fallback);

} // namespace wp::test
