/*
 * Commands that report on the running app: its state, preferences, data files, log, events and a
 * picture of the screen. Each handler reads from the runtime, the log or the host when the request
 * comes and builds its reply from that, without running frames itself. The log and event commands
 * take a "since" position and return a "next" one, so a caller can carry on from where it stopped.
 */
#include "engine/automation/CommandRegistry.h"
#include "engine/core/Log.h"

#include <filesystem>

namespace wp {

namespace fs = std::filesystem;

void RegisterLookCommands(CommandRegistry& registry)
{
    // The handler keeps a reference to the registry it is stored in, so fields added after this
    // call still show up. A copy of the registry would keep pointing at the first one, which must
    // then stay alive.
    registry.Add("state", [&registry](const nlohmann::json&, AutomationContext& ctx) {
        nlohmann::json reply;
        reply["scene"] = ctx.runtime.ActiveScene() ? ctx.runtime.ActiveScene()->Name() : "";
        // A default that a "mode" provider replaces in the loop below, since providers write over
        // keys already set.
        reply["mode"] = "None";
        for (auto& [key, provider] : registry.StateFields())
            reply[key] = provider();
        return reply;
    });
    registry.Add("prefs", [](const nlohmann::json&, AutomationContext& ctx) {
        nlohmann::json prefs = nlohmann::json::object();
        // The type goes out beside the value, so a caller can tell an int from a float without
        // judging by the number's form. The last branch takes whatever is left as a string, so a
        // new preference type needs its own branch or std::get throws.
        for (auto& [key, v] : ctx.runtime.Prefs().All()) {
            if (std::holds_alternative<int>(v))
                prefs[key] = { { "type", "int" }, { "value", std::get<int>(v) } };
            else if (std::holds_alternative<float>(v))
                prefs[key] = { { "type", "float" }, { "value", std::get<float>(v) } };
            else
                prefs[key] = { { "type", "string" }, { "value", std::get<std::string>(v) } };
        }
        return nlohmann::json { { "prefs", prefs } };
    });
    registry.Add("files", [](const nlohmann::json& req, AutomationContext& ctx) {
        if (ctx.runtime.GetPaths().persistentDataPath.empty())
            throw AutomationError("the app has no data folder");
        fs::path root = fs::weakly_canonical(ctx.runtime.GetPaths().persistentDataPath);
        fs::path dir = root;
        if (req.contains("path")) {
            std::string rel = RequireString(req, "path");
            // Resolves ".." and links before the comparison below, which goes component by
            // component. With root /data/app, "../app2" becomes /data/app2 and differs at the last
            // component, though its text begins with the root's. An absolute path replaces the
            // root in the join and is compared the same way.
            dir = fs::weakly_canonical(root / rel);
            // The listing stays inside the data folder whatever the path says.
            auto [r, d] = std::mismatch(root.begin(), root.end(), dir.begin(), dir.end());
            if (r != root.end())
                throw AutomationError("path is outside the data folder: " + rel);
        }
        nlohmann::json files = nlohmann::json::array();
        // With an error code, the folder tests and the walk report failure instead of throwing: a
        // path that does not exist gives an empty list, and a walk that fails part way keeps the
        // files found so far.
        std::error_code ec;
        if (fs::is_directory(dir, ec)) {
            for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (ec)
                    break;
                if (it->is_regular_file(ec))
                    files.push_back({ { "path", fs::relative(it->path(), root).string() }, { "size", static_cast<int64_t>(it->file_size(ec)) } });
            }
        } else if (fs::is_regular_file(dir, ec)) {
            files.push_back({ { "path", fs::relative(dir, root).string() }, { "size", static_cast<int64_t>(fs::file_size(dir, ec)) } });
        }
        // Directory order is unspecified, so sorting by path makes replies comparable between
        // runs.
        std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a["path"] < b["path"]; });
        return nlohmann::json { { "files", files } };
    });
    registry.Add("logs", [](const nlohmann::json& req, AutomationContext&) {
        auto since = static_cast<int64_t>(OptionalNumber(req, "since", 0));
        nlohmann::json lines = nlohmann::json::array();
        int64_t next = 0;
        for (auto& l : Log::Since(since, &next))
            lines.push_back({ { "n", l.n }, { "level", LogLevelName(l.level) }, { "text", l.text } });
        return nlohmann::json { { "lines", lines }, { "next", next } };
    });
    // Works like `logs`, but the events are moved into the reply, which relies on Since handing
    // out a list of its own and not the stored one.
    registry.Add("events", [](const nlohmann::json& req, AutomationContext& ctx) {
        auto since = static_cast<int64_t>(OptionalNumber(req, "since", 0));
        int64_t next = 0;
        nlohmann::json events = nlohmann::json::array();
        for (auto& e : ctx.runtime.Events().Since(since, &next))
            events.push_back(std::move(e));
        return nlohmann::json { { "events", events }, { "next", next } };
    });
    registry.Add("screenshot", [](const nlohmann::json& req, AutomationContext& ctx) {
        std::string file = RequireString(req, "file");
        // An empty string means success; other text becomes the error reply. The headless host
        // draws the current state afresh for this without stepping the app.
        std::string error = ctx.host.Screenshot(file);
        if (!error.empty())
            throw AutomationError(error);
        return nlohmann::json { { "file", file } };
    });
}

} // namespace wp
