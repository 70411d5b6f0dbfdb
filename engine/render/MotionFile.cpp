/*
 * Reads animation states from JSON, either from a string or from a file. Load reads the whole file
 * and hands the text to Parse, which builds states and their tracks in file order. The helpers
 * report bad values by throwing, and Parse turns these and the JSON library's own exceptions into
 * an empty result with a reason. One bad value therefore rejects the whole document, and no
 * partial list is returned.
 */
#include "engine/render/MotionFile.h"

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace wp {

namespace {

    using json = nlohmann::json;

    Vec3 ReadVec3(const json& j, const char* key, Vec3 fallback)
    {
        // Only an absent key gives the fallback; a present value of the wrong shape, null
        // included, is an error.
        if (!j.contains(key))
            return fallback;
        const json& v = j.at(key);
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            throw std::runtime_error(fmt::format("\"{}\" must be three numbers", key));
        return { v[0].get<float>(), v[1].get<float>(), v[2].get<float>() };
    }

    // The type to read is deduced from the fallback, so the field passed in decides what the JSON
    // value must convert to.
    template <typename T>
    T ReadValue(const json& j, const char* key, T fallback)
    {
        if (!j.contains(key))
            return fallback;
        return j.at(key).get<T>();
    }

    // The match is exact and case-sensitive: "rotation" is rejected.
    AnimatedProperty ReadProperty(const std::string& text)
    {
        if (text == "Position")
            return AnimatedProperty::Position;
        if (text == "Rotation")
            return AnimatedProperty::Rotation;
        if (text == "Scale")
            return AnimatedProperty::Scale;
        throw std::runtime_error(fmt::format("unknown property \"{}\"", text));
    }

} // namespace

std::optional<std::vector<AnimationState>> MotionFile::Parse(const std::string& text, std::string* error)
{
    try {
        json doc = json::parse(text);
        std::vector<AnimationState> states;
        for (const json& s : doc.at("states")) {
            AnimationState state;
            state.name = s.at("name").get<std::string>();
            // The freshly made state supplies its own defaults as fallbacks, so they are not
            // repeated here. The tracks below work the same way.
            state.duration = ReadValue(s, "duration", state.duration);
            state.next = ReadValue(s, "next", state.next);
            state.blendSeconds = ReadValue(s, "blendSeconds", state.blendSeconds);
            // A state without tracks is accepted and keeps an empty list.
            if (s.contains("tracks"))
                for (const json& t : s.at("tracks")) {
                    AnimationTrack track;
                    track.part = t.at("part").get<std::string>();
                    track.property = ReadProperty(t.at("property").get<std::string>());
                    track.amplitude = ReadVec3(t, "amplitude", track.amplitude);
                    track.frequency = ReadValue(t, "frequency", track.frequency);
                    track.phase = ReadValue(t, "phase", track.phase);
                    track.offset = ReadVec3(t, "offset", track.offset);
                    track.rate = ReadVec3(t, "rate", track.rate);
                    state.tracks.push_back(std::move(track));
                }
            // A missing name has already thrown above; this catches one that is present but empty.
            if (state.name.empty())
                throw std::runtime_error("a state has no name");
            states.push_back(std::move(state));
        }
        if (states.empty())
            throw std::runtime_error("no states");
        return states;
    } catch (const std::exception& e) {
        // The error text is written only on failure, and only if the caller asked for it.
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

std::optional<std::vector<AnimationState>> MotionFile::Load(const std::filesystem::path& file, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = fmt::format("{}: no such file", file.string());
        return std::nullopt;
    }
    // An empty file yields an empty string, which the JSON parser rejects, so it ends up as an
    // ordinary parse failure.
    std::stringstream text;
    text << in.rdbuf();
    std::string reason;
    auto states = Parse(text.str(), &reason);
    // The reason is collected locally so the file's path can be put in front, as in: walk.json: no
    // states.
    if (!states && error)
        *error = fmt::format("{}: {}", file.string(), reason);
    return states;
}

} // namespace wp
