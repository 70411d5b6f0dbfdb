/*
 * Plays a random user against the app by exchanging JSON commands with it. A step rolls an action
 * unless a held touch or a paused app has to be ended first, then lets time pass and asks for the
 * app's state. Targets come from the app's own tree, filtered by name and then by a fresh lookup.
 * Around an aimed tap the order counts: ControlOf first notes the view and the control under the
 * point, and CheckReached later compares against them. Choices draw from one generator, so adding,
 * dropping or reordering a draw changes what a seed replays.
 */
#include "tests/support/Monkey.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <stdexcept>

namespace wp::test {

namespace {

// Gathers slash-joined paths of shown descendants, parents before their children. The node's own
// name is left out, so from the root with an empty prefix a child "Menu" holding "Play" gives
// "Menu" and then "Menu/Play".
void Collect(const nlohmann::json& node, const std::string& prefix, std::vector<std::string>& out)
{
    // A hidden or fully transparent node ends the walk for its whole subtree. A missing "active"
    // counts as hidden, a missing "alpha" as opaque.
    if (!node.value("active", false) || node.value("alpha", 1.0) <= 0)
        return;
    for (const auto& child : node.value("children", nlohmann::json::array())) {
        std::string name = child.value("name", std::string());
        // A name with a slash cannot be written as a path segment.
        if (name.empty() || name.find('/') != std::string::npos)
            continue;
        std::string path = prefix.empty() ? name : prefix + "/" + name;
        if (child.value("active", false) && child.value("alpha", 1.0) > 0)
            out.push_back(path);
        // No check is needed here: a hidden child returns at once from its own call.
        Collect(child, path, out);
    }
}

// Names that usually belong to something pressable; they are tried more often than a picture.
bool LooksPressable(std::string name)
{
    // The parameter is unsigned char because tolower is undefined for negative values, which the
    // bytes of UTF-8 names can be.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Matching is by substring, so "Background" passes through "back". A loose match costs little,
    // as the answer only decides the order in which elements are tried.
    for (const char* word : { "btn", "button", "click", "close", "toggle", "next", "start", "back", "accept", "play",
             "tab", "item", "select", "ok", "yes", "no", "call", "chat" })
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

// Step picks from these with Below(7), so the two must change together.
const char* const AdFormats[] = { "interstitial", "rewarded", "banner", "mrec", "native", "app_open", "direct_interstitial" };

} // namespace

double SoakSetting(const char* name, double fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char* end = nullptr;
    double d = std::strtod(v, &end);
    // The whole string has to be a number: "30" gives 30, while "30m" stops at the "m" and gives
    // the fallback, as do "0" and "-5".
    return end && *end == '\0' && d > 0 ? d : fallback;
}

Monkey::Monkey(AppProcess& app, uint64_t seed) : _app(app), _random(seed) { }

nlohmann::json Monkey::Send(const nlohmann::json& request)
{
    nlohmann::json reply = _app.Send(request);
    // A malformed reply ends the run, while a well-formed refusal is merely counted below.
    if (!reply.is_object() || !reply.contains("ok"))
        throw std::runtime_error("no proper reply to " + request.dump() + ": " + reply.dump());
    if (reply["ok"] != true)
        ++_refused;
    for (const char* clock : { "realtime" })
        if (reply.contains(clock) && reply[clock].is_number()) {
            double t = reply[clock].get<double>();
            // The first reply that carries the clock sets the zero point: readings of 12.5 and
            // then 15 make _seconds 0 and then 2.5.
            if (_started < 0)
                _started = t;
            _seconds = t - _started;
        }
    return reply;
}

void Monkey::NoteHit(const std::string& aimed, const nlohmann::json& hit)
{
    const std::string took = hit.is_string() ? hit.get<std::string>() : std::string();
    // A hit on the aimed element, on something inside it or on something that contains it counts
    // as reached. The added slash keeps "Menu/Player" from passing for a part of "Menu/Play".
    const bool reached = !took.empty() && (took == aimed || took.rfind(aimed + "/", 0) == 0 || aimed.rfind(took + "/", 0) == 0);
    if (took.empty() || reached) {
        _onTop.clear();
        return;
    }
    // Keeps the parent so that siblings of the element in the way are tried too: "Ad/Panel/Shade"
    // leaves "Ad/Panel". A path without a slash is kept whole.
    auto slash = took.rfind('/');
    _onTop = slash == std::string::npos ? took : took.substr(0, slash);
}

std::string Monkey::ControlOf(const Target& target)
{
    // The control of the top-most view the tap is aimed at: the target or the one it lies in,
    // when the tap (at the target's centre) lands on the part of it a person sees; a row half
    // scrolled out of its list is aimed at past its edge.
    auto reach = Send({ { "cmd", "reach" } });
    // Stored before any early return, since CheckReached tells by it whether another view came up
    // after the aim.
    _reachView = reach.value("view", nlohmann::json());
    if (target.rect.size() != 4)
        return {};
    // The rectangle is left, top, width and height: { 100, 200, 80, 40 } has its centre at 140,
    // 220.
    const float x = target.rect[0] + target.rect[2] / 2, y = target.rect[1] + target.rect[3] / 2;
    for (const auto& c : reach.value("controls", nlohmann::json::array())) {
        const std::string control = c.value("path", std::string());
        const auto shown = c.value("shown", std::vector<float> {});
        // Keeps a control that is the target itself or one of its ancestors, and passes over those
        // with no usable shown area.
        if (control.empty() || shown.size() != 4 || (target.path != control && target.path.rfind(control + "/", 0) != 0))
            continue;
        // The bounds are strict, so a point on the edge does not count and an area of zero size
        // never matches.
        if (x > shown[0] && x < shown[0] + shown[2] && y > shown[1] && y < shown[1] + shown[3])
            return control;
    }
    return {};
}

void Monkey::CheckReached(const std::string& control, const Target& aimed, const nlohmann::json& hit)
{
    const std::string took = hit.is_string() ? hit.get<std::string>() : std::string();
    // Stricter than NoteHit: a hit on something that contains the control is not a hit on the
    // control.
    if (took == control || took.rfind(control + "/", 0) == 0)
        return;
    // A control on its way somewhere (sliding clear of an ad that just came, a popup popping in)
    // is no place to aim at yet; one that went with the tap's frame is not either.
    // Nor is one whose view another one just came over (a call ringing in the tap's frame).
    auto now = Send({ { "cmd", "find" }, { "path", aimed.path } });
    // The rectangle must equal the one found before the tap exactly, so any movement since then
    // drops the case. The second request is sent only when the element is still in place.
    if (!now.value("found", false) || now.value("rect", std::vector<float> {}) != aimed.rect
        || Send({ { "cmd", "reach" } }).value("view", nlohmann::json()) != _reachView)
        return;
    _unreached.push_back(fmt::format("{} at {}: the tap went to {}", control, nlohmann::json(aimed.rect).dump(),
        took.empty() ? "nothing" : took));
}

void Monkey::Advance(double seconds) { Send({ { "cmd", "advance" }, { "seconds", seconds } }); }

std::vector<std::string> Monkey::VisiblePaths()
{
    std::vector<std::string> paths;
    // The reply is a temporary that lives until the call ends, and Collect copies the paths it
    // keeps.
    Collect(Send({ { "cmd", "tree" } })["tree"], "", paths);
    return paths;
}

std::vector<Monkey::Target> Monkey::Touchable(int wanted)
{
    // Pressable-looking names first, each group in a random order; a bounded number of looks.
    std::vector<std::string> pressable, others;
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is taken as the
    // name.
    for (auto& p : VisiblePaths())
        (LooksPressable(p.substr(p.rfind('/') + 1)) ? pressable : others).push_back(std::move(p));
    std::shuffle(pressable.begin(), pressable.end(), _random);
    std::shuffle(others.begin(), others.end(), _random);
    if (Chance(0.25))
        std::swap(pressable, others);
    pressable.insert(pressable.end(), others.begin(), others.end());
    // Moves what lies under _onTop to the front, usually but not always, so that one stubborn
    // overlay does not take over the session. The stable partition keeps the shuffled order within
    // both parts.
    if (!_onTop.empty() && Chance(0.7))
        std::stable_partition(pressable.begin(), pressable.end(),
            [&](const std::string& p) { return p.size() > _onTop.size() && p.compare(0, _onTop.size() + 1, _onTop + "/") == 0; });
    std::vector<Target> found;
    // At most 60 lookups are made, so the result may be shorter than wanted or empty, and callers
    // have to handle that.
    for (size_t i = 0; i < pressable.size() && i < 60 && static_cast<int>(found.size()) < wanted; ++i) {
        auto f = Send({ { "cmd", "find" }, { "path", pressable[i] } });
        if (f.value("found", false) && f.value("touchable", false) && f.value("visible", false))
            found.push_back({ pressable[i], f.value("name", std::string()), f.value("rect", std::vector<float> {}) });
    }
    return found;
}

std::string Monkey::Step()
{
    std::string did;
    // Out of 100 rolls on average 45 tap an element, 10 tap a point, 8 drag, 4 hold, 4 type, 4
    // pause, 10 change a setting and 15 wait. The roll is drawn even when a release or resume
    // makes no use of it.
    const int roll = Below(100);
    // A hold or a pause is ended by the very next step, so the two flags are never set together.
    if (_holding) {
        Advance(Uniform(0.1, 1.5));
        Send({ { "cmd", "release" } });
        _holding = false;
        did = "release";
    } else if (_paused) {
        Advance(Uniform(0.2, 5));
        Send({ { "cmd", "resume" } });
        _paused = false;
        did = "resume";
    } else if (roll < 45) {
        auto targets = Touchable(3);
        if (targets.empty()) {
            did = "tap: nothing touchable";
        } else {
            const Target& t = targets[static_cast<size_t>(Below(static_cast<int>(targets.size())))];
            // Must come before the tap, which may close or move the very view it is asking about.
            const std::string control = ControlOf(t);
            auto r = Send({ { "cmd", "tap" }, { "path", t.path } });
            NoteHit(t.path, r.value("hit", nlohmann::json()));
            if (!control.empty())
                CheckReached(control, t, r.value("hit", nlohmann::json()));
            did = fmt::format("tap {} -> {}", t.path, r.value("hit", nlohmann::json()).dump());
        }
    } else if (roll < 55) {
        // Separate declarations fix the order of the draws. As arguments of one call they could be
        // drawn in either order, and a seed would replay differently between compilers.
        double x = Uniform(0, 1080), y = Uniform(0, 1920);
        auto r = Send({ { "cmd", "tap_at" }, { "x", x }, { "y", y } });
        did = fmt::format("tap_at {:.0f},{:.0f} -> {}", x, y, r.value("hit", nlohmann::json()).dump());
    } else if (roll < 63) {
        auto targets = Touchable(1);
        if (!targets.empty()) {
            const Target& t = targets.front();
            double dx = Uniform(-700, 700), dy = Uniform(-900, 900), s = Uniform(0.05, 0.8);
            Send({ { "cmd", "drag" }, { "path", t.path }, { "dx", dx }, { "dy", dy }, { "seconds", s } });
            did = fmt::format("drag {} by {:.0f},{:.0f} in {:.2f}s", t.path, dx, dy, s);
        }
    } else if (roll < 67) {
        auto targets = Touchable(1);
        if (!targets.empty()) {
            const Target& t = targets.front();
            double dx = Uniform(-60, 60), dy = Uniform(-60, 60);
            // A refused hold leaves the flag clear, so no release follows it.
            _holding = Send({ { "cmd", "hold" }, { "path", t.path }, { "dx", dx }, { "dy", dy } })["ok"] == true;
            did = fmt::format("hold {} at {:.0f},{:.0f}", t.path, dx, dy);
        }
    } else if (roll < 71) {
        // Text fields by their names; anything else is refused, which is an answer too.
        std::vector<std::string> fields;
        for (const auto& p : VisiblePaths()) {
            std::string name = p.substr(p.rfind('/') + 1);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name.find("input") != std::string::npos || name.find("field") != std::string::npos)
                fields.push_back(p);
        }
        static const char* const texts[] = { "hi", "Xin chào!", "", "a much longer message typed by a bored person 🙂", "<b>&amp;</b>" };
        // The bound is the number of texts above; the empty one tries clearing a field.
        const char* text = texts[Below(5)];
        if (!fields.empty()) {
            const std::string& field = fields[static_cast<size_t>(Below(static_cast<int>(fields.size())))];
            Send({ { "cmd", "type" }, { "path", field }, { "text", text } });
            did = fmt::format("type '{}' into {}", text, field);
        } else {
            did = "type: no text field";
        }
    } else if (roll < 75) {
        Send({ { "cmd", "pause" } });
        _paused = true;
        did = "pause";
    } else if (roll < 85) {
        nlohmann::json value;
        std::string key;
        switch (Below(7)) {
        // Offline a quarter of the time: the no-internet notice covers everything while it lasts.
        case 0: key = "internet"; value = Chance(0.25) ? 0 : 1 + Below(2); break;
        case 1: key = fmt::format("ads.{}.fill", AdFormats[Below(7)]); value = Chance(0.7); break;
        case 2: key = "camera.permission"; value = Chance(0.6) ? "granted" : "denied"; break;
        case 3: key = "camera.answer"; value = std::vector<std::string> { "allow", "deny", "none" }[static_cast<size_t>(Below(3))]; break;
        case 4: key = "camera.devices"; value = Chance(0.8) ? nlohmann::json { "Front", "Back" } : nlohmann::json::array(); break;
        case 5: key = "http.offline"; value = Chance(0.3); break;
        default: key = "ads.rewarded.earn"; value = Chance(0.7); break;
        }
        Send({ { "cmd", "set" }, { "key", key }, { "value", value } });
        did = fmt::format("set {} = {}", key, value.dump());
    } else {
        double s = Uniform(0.1, 3);
        Advance(s);
        did = fmt::format("wait {:.2f}s", s);
    }
    // A drag or hold that found no target leaves the text empty.
    if (did.empty())
        did = "nothing to act on";
    // Gives the action's effects some time to run before the app is asked whether it still
    // answers.
    Advance(Uniform(0.05, 0.6));
    if (Send({ { "cmd", "state" } })["ok"] != true)
        throw std::runtime_error("the app does not tell its state after: " + did);
    _recent.push_back(fmt::format("[{:.1f}s] {}", _seconds, did));
    // Keeps the last 40 steps, so a long session does not grow the log.
    if (_recent.size() > 40)
        _recent.pop_front();
    return did;
}

std::string Monkey::Recent() const
{
    std::string text;
    for (const auto& line : _recent)
        text += line + "\n";
    return text;
}

} // namespace wp::test
