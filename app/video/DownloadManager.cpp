/*
 * Fills a local folder with video clips and answers which of them can be played. Start clears
 * leftover partial files, then copies the clips named in the shipped list that are missing, and
 * when that stage ends LazyDownload fetches clips from the configured table one after another.
 * Copies, requested downloads and feed downloads go through Fetch, which keeps one request per
 * clip name in _inFlight, and OnFetched hands the result to the waiting handlers. HasStoreFile
 * decides whether a clip counts as present and shares the _playable sizes with OnFetched. The
 * download address has to be set by Initiate before a download starts.
 */
#include "app/video/DownloadManager.h"

#include "engine/platform/Reachability.h"

#include "app/data/AppSettings.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/media/VideoProbe.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kCopyFlagKey = "CopyVideoRuntime";
// Names the folder in the persistent data and also the one in the shipped content.
// CopyVideoRuntime spells the same name out in its content address, so the two must change
// together.
constexpr const char* kStoreFolderName = "videos";

// Works byte by byte, so a UTF-8 letter becomes several escapes. A space (0x20) gives "%20": the
// high half 2 and the low half 0 each pick a digit from hex. A slash is escaped too, so this suits
// one path component and not a whole address.
std::string PercentEncode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would be invalid for isalnum and would index hex
    // out of range.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

// Names come from lists and callers and are joined to the store folder, so both kinds of slash are
// refused on every platform, as are control characters. Bytes from 0x80 up pass, which lets UTF-8
// names through.
bool DownloadManager::IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// Either line-end character ends a line and empty pieces are dropped, so both line-end styles
// work. For "a\r\nb" the ends found are 1, 2 and 4: "a" is kept, the empty piece at 2 is skipped,
// "b" is kept. Spaces are not trimmed.
std::vector<std::string> DownloadManager::SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Only the name is encoded; the base must already be a valid address. Base "v" or "v/" with "a
// b.mp4" gives "v/a%20b.mp4".
std::string DownloadManager::JoinUrl(std::string_view base, std::string_view name)
{
    std::string url(base);
    if (!url.ends_with('/'))
        url += '/';
    return url + PercentEncode(name);
}

std::filesystem::path DownloadManager::StoreFolder() const
{
    return GetRuntime().GetPaths().persistentDataPath / kStoreFolderName;
}

std::filesystem::path DownloadManager::LocalPath(const std::string& name) const { return StoreFolder() / name; }

// A stage that failed also counts as done, so this says that nothing is running, not that every
// clip is stored.
bool DownloadManager::IsIdle() const { return _copyDone && _lazyDone && _inFlight.empty(); }

wp::HttpClient* DownloadManager::Http() { return GetRuntime().GetServices().Find<wp::HttpClient>(); }

void DownloadManager::Initiate()
{
    // An address set beforehand wins over the one from the settings.
    if (DownloadMainURL.empty())
        DownloadMainURL = AppSettings::Current().ResolvedDownloadMainURL();
}

// The address must be known before CopyVideoRuntime, because the end of the copy stage starts
// downloads with it.
void DownloadManager::Start()
{
    Initiate();
    RemoveStalePartialFiles();
    CopyVideoRuntime();
}

void DownloadManager::RemoveStalePartialFiles()
{
    // Temporary files of the requests this run has started (a screen may ask before this first
    // frame) are in use; every other one belongs to a run that was killed.
    for (const auto& file : wp::FileStore::ListFiles(StoreFolder())) {
        const std::string name = file.filename().string();
        const size_t mark = name.rfind(".part-");
        // Matches a dot, the clip name, ".part-" and six more characters. For ".a.mp4.part-k3x9Qz"
        // mark is 6, the length 6 + 6 + 6 = 18 and the clip name "a.mp4". A mark below 2 would
        // leave no clip name.
        if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2
            || name.size() != mark + 6 + 6 || _inFlight.count(name.substr(1, mark - 1)))
            continue;
        if (auto removed = wp::FileStore::RemoveAll(file))
            wp::Log::Info("Removed the unfinished download {}", file.string());
        else
            wp::Log::Warning("Cannot remove the unfinished download {}: {}", file.string(), removed.error());
    }
}

void DownloadManager::OnDestroy()
{
    // Nothing may call back into a manager that is gone.
    if (auto* http = Http())
        for (auto& [name, request] : _inFlight)
            http->Cancel(request.id);
    // Handlers still waiting are dropped without being called, so their callers get no answer.
    _inFlight.clear();
    MonoSingleton::OnDestroy();
}

bool DownloadManager::CheckName(const std::string& name, const char* what)
{
    if (IsPlainFileName(name))
        return true;
    wp::Log::Error("{}: refused \"{}\": not a plain file name", what, name);
    return false;
}

// More than a lookup, although const: it may probe the file, update _playable and delete a file
// that does not open as a video. An empty file counts as missing but is left in place.
bool DownloadManager::HasStoreFile(const std::string& name) const
{
    if (!IsPlainFileName(name))
        return false;
    const auto path = LocalPath(name);
    auto size = wp::FileStore::Size(path);
    if (!size || *size == 0)
        return false;
    // Probing opens the file, so it is skipped while the size equals that of the last good check.
    // With 5000 recorded, a file of 5000 bytes passes at once and one of 4000 is probed again.
    if (auto known = _playable.find(name); known != _playable.end() && known->second == *size)
        return true;
    const auto probed = wp::ProbeVideoFile(path);
    if (probed) {
        _playable[name] = *size;
        return true;
    }
    const std::string& reason = probed.error();
    // Left by an older version that stored whatever a server answered: counts as missing, so it
    // is fetched or copied again.
    _playable.erase(name);
    if (auto removed = wp::FileStore::RemoveAll(path))
        wp::Log::Warning("Stored clip {} does not open as a video ({}); removed, to be fetched again", name, reason);
    else
        wp::Log::Error("Stored clip {} does not open as a video ({}) and cannot be removed: {}", name, reason, removed.error());
    return false;
}

bool DownloadManager::IsFileExist(const std::string& fileName)
{
    wp::Log::Error("IsFileExist :{}", fileName);
    return HasStoreFile(fileName);
}

// Gives a path only for a clip that is present and playable; an empty result does not tell a
// refused name from a missing clip.
std::optional<std::string> DownloadManager::GetFilePath(const std::string& fileName)
{
    wp::Log::Error("GetFilePath :{}", fileName);
    if (!CheckName(fileName, "GetFilePath"))
        return std::nullopt;
    std::string path = LocalPath(fileName).string();
    wp::Log::Error("Get File Path :{}", path);
    if (!HasStoreFile(fileName))
        return std::nullopt;
    return path;
}

bool DownloadManager::EnsureStoreFolder()
{
    if (wp::FileStore::IsDirectory(StoreFolder()))
        return true;
    auto created = wp::FileStore::CreateDirectories(StoreFolder());
    if (created)
        return true;
    wp::Log::Error("Cannot create the video folder {}: {}", StoreFolder().string(), created.error());
    return false;
}

// Goes through After even with no delay, so a caller is not called back from inside its own
// request.
void DownloadManager::CallBackLater(Callback callback, bool ok)
{
    if (callback)
        After(0.f, [callback = std::move(callback), ok] { callback(ok); }, wp::Clock::Real);
}

void DownloadManager::DownloadFile(const std::string& fileName, Callback callback)
{
    wp::Log::Error("DownloadFile :{}", fileName);
    DownloadVideo(fileName, std::move(callback), DownloadTimeoutSeconds);
}

// The callback gets true at once for a clip already stored, without a request. The folder is made
// first because the request writes straight into it.
void DownloadManager::DownloadVideo(const std::string& fileName, Callback callback, int timeoutSeconds)
{
    if (!CheckName(fileName, "DownloadVideo") || !EnsureStoreFolder())
        return CallBackLater(std::move(callback), false);
    if (HasStoreFile(fileName)) {
        wp::Log::Error("File already exists, no need to download again");
        return CallBackLater(std::move(callback), true);
    }
    const std::string url = JoinUrl(DownloadMainURL, fileName);
    wp::Log::Error("URL : {}", url);
    const std::string path = LocalPath(fileName).string();
    Fetch(fileName, url, timeoutSeconds, [path, callback = std::move(callback)](bool ok, const std::string& error) {
        if (ok)
            wp::Log::Error("File downloaded and saved to {}", path);
        else
            wp::Log::Error("Download failed or timed out: {}", error);
        if (callback)
            callback(ok);
    });
}

// Despite its name, url must be a plain file name: a full address contains slashes and is refused.
// The outcome is only logged.
void DownloadManager::CallDownloadVideo(const std::string& url)
{
    if (!CheckName(url, "CallDownloadVideo"))
        return;
    if (HasStoreFile(url)) {
        wp::Log::Info("===Dev log video already esixt, no download");
        return;
    }
    if (!EnsureStoreFolder())
        return;
    const std::string path = LocalPath(url).string();
    Fetch(url, JoinUrl(DownloadMainURL, url), FeedTimeoutSeconds, [path, url](bool ok, const std::string& error) {
        if (ok)
            wp::Log::Error("{}", path);
        else
            wp::Log::Info("Feed video {} not downloaded: {}", url, error);
    });
}

void DownloadManager::Fetch(const std::string& name, const std::string& url, int timeoutSeconds, FetchHandler handler)
{
    // A second request for a clip under way just adds its handler; its own address and timeout are
    // not used.
    if (auto it = _inFlight.find(name); it != _inFlight.end()) {
        it->second.handlers.push_back(std::move(handler));
        return;
    }
    wp::HttpClient* http = Http();
    if (!http) {
        // Failing here leaves no entry in _inFlight, so a later call for the same clip tries
        // afresh.
        After(0.f, [handler = std::move(handler)] { handler(false, "no HTTP client"); }, wp::Clock::Real);
        return;
    }
    // A device without a connection is not asked to reach a server (the shipped server folder,
    // a file:// address, needs none).
    const bool network = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (network && !wp::HasInternet(GetRuntime().GetServices().Find<wp::Reachability>())) {
        After(0.f, [handler = std::move(handler)] { handler(false, "No internet connection"); }, wp::Clock::Real);
        return;
    }
    Request& request = _inFlight[name];
    request.handlers.push_back(std::move(handler));
    wp::HttpRequest get;
    get.url = url;
    get.timeoutSeconds = timeoutSeconds;
    get.destination = LocalPath(name);
    get.maxBytes = AppSettings::Current().DownloadMaxBytes;
    // Checked before the rename: a server that answers with a web page or an error text in a
    // 200 must not leave it in the store as the clip.
    get.check = [name](const std::string&, const std::filesystem::path& file) -> wp::Expected<void> {
        // An empty file is let through on purpose: OnFetched then removes it and reports that no
        // data came, which says more than "not a video".
        if (wp::FileStore::Size(file).value_or(0) == 0)
            return {};
        auto probed = wp::ProbeVideoFile(file);
        if (!probed)
            return wp::Unexpected("not a video: " + probed.error());
        return {};
    };
    // The id is kept so that OnDestroy can cancel the request.
    request.id = http->Send(std::move(get), [this, name](wp::HttpResult result) { OnFetched(name, result); });
}

void DownloadManager::OnFetched(const std::string& name, const wp::HttpResult& result)
{
    auto it = _inFlight.find(name);
    if (it == _inFlight.end())
        return;
    // The entry is taken out before any handler runs, because a handler may start a new fetch, as
    // LazyDownload does. Left in, a repeat request for this clip would join one that has already
    // ended and wait for good.
    std::vector<FetchHandler> handlers = std::move(it->second.handlers);
    _inFlight.erase(it);

    bool ok = result.Ok();
    std::string error = result.error;
    const auto size = wp::FileStore::Size(LocalPath(name));
    if (ok && (!size || *size == 0)) {
        // An empty body is no clip; it must not count as one later.
        // An empty file counts as missing anyway: one that cannot be removed changes nothing.
        (void)wp::FileStore::RemoveAll(LocalPath(name));
        ok = false;
        error = "the server sent no data";
    }
    // Recording the size spares the next HasStoreFile a second probe of a file checked during the
    // download.
    if (ok)
        _playable[name] = *size;
    else
        wp::Log::Error("Clip {} not stored: {}", name, error);
    for (auto& handler : handlers)
        handler(ok, error);
}

// No value means the file could not be read; an empty list means it was read but held no lines.
void DownloadManager::ReadTextFileFromStreamingAssets(const std::string& fileName,
    std::function<void(std::optional<std::vector<std::string>>)> onComplete)
{
    auto* http = Http();
    if (!http || !IsPlainFileName(fileName)) {
        wp::Log::Error("Cannot read the shipped file {}", fileName);
        if (onComplete)
            After(0.f, [onComplete = std::move(onComplete)] { onComplete(std::nullopt); }, wp::Clock::Real);
        return;
    }
    wp::HttpRequest get;
    get.url = AppSettings::Current().ResolveUrl("content://" + fileName);
    http->Send(std::move(get), [onComplete = std::move(onComplete), fileName](wp::HttpResult result) {
        if (!result.Ok()) {
            wp::Log::Error("Cannot read the shipped file {}: {}", fileName, result.error);
            if (onComplete)
                onComplete(std::nullopt);
            return;
        }
        if (onComplete)
            onComplete(SplitLines(result.body));
    });
}

// Only the last part of destinationPath counts: Fetch writes to the store folder under that name.
// A copy and a download of the same clip therefore share one request.
void DownloadManager::CopyVideoFile(const std::string& uri, const std::filesystem::path& destinationPath, Callback done)
{
    const std::string name = destinationPath.filename().string();
    Fetch(name, uri, 0, [uri, destinationPath, done = std::move(done)](bool ok, const std::string& error) {
        if (ok)
            wp::Log::Error("Copied to: {}", destinationPath.string());
        else
            wp::Log::Error("Failed to copy file: {} Error: {}", uri, error);
        if (done)
            done(ok);
    });
}

void DownloadManager::CopyVideoRuntime()
{
    // The copy stage runs once per manager, however often it is asked for.
    if (_copyStarted)
        return;
    _copyStarted = true;
    if (!EnsureStoreFolder())
        return FinishCopy(false);
    ReadTextFileFromStreamingAssets(fileName, [this](std::optional<std::vector<std::string>> names) {
        if (!names)
            return FinishCopy(false);
        std::vector<std::string> missing;
        bool refused = false;
        for (const auto& name : *names) {
            // A refused name does not stop the others, but it keeps the copy from being recorded
            // as complete.
            if (!CheckName(name, "CopyVideoRuntime"))
                refused = true;
            else if (!HasStoreFile(name))
                missing.push_back(name);
        }
        _copyFailed = refused;
        // The full number must be set before the first copy starts, since each result takes one
        // off: with 3 missing it goes 2, 1, 0 and the last one finishes the stage. A name listed
        // twice counts twice and also gets two results, as its second copy joins the first.
        _copiesLeft = static_cast<int>(missing.size());
        // With nothing to copy, no result would ever bring the counter to zero, so the stage ends
        // here.
        if (missing.empty())
            return FinishCopy(!refused);
        for (const auto& name : missing) {
            CopyVideoFile(AppSettings::Current().ResolveUrl("content://videos/" + name), LocalPath(name), [this](bool ok) {
                if (!ok)
                    _copyFailed = true;
                if (--_copiesLeft == 0)
                    FinishCopy(!_copyFailed);
            });
        }
    });
}

void DownloadManager::FinishCopy(bool complete)
{
    // The flag records a complete copy; missing clips are copied again at the next start either way.
    if (complete && GetRuntime().Prefs().GetInt(kCopyFlagKey, 0) != 1) {
        GetRuntime().Prefs().SetInt(kCopyFlagKey, 1);
        GetRuntime().Prefs().Save();
    }
    _copyDone = true;
    // Runs after a failed copy too, so the table's clips are still fetched.
    LazyDownload();
}

// Starts at most one download per call and calls itself again when that one ends, whether it
// worked or not. Each round walks the table from the top, and the stage is done when a round finds
// nothing to ask for.
void DownloadManager::LazyDownload()
{
    DataManager* data = DataManager::Find();
    CallVideoConfigSO* table = data ? data->GetConfig<CallVideoConfigSO>() : nullptr;
    if (!table) {
        _lazyDone = true;
        return;
    }
    // Taken by reference, so that the mark set below stays in the table for the next round.
    for (auto& record : table->DataList) {
        if (record.IsDownloaded)
            continue;
        for (const auto& name : record.ClipName) {
            if (IsFileExist(name))
                continue;
            // Marked before the result is known: the next round passes over this record, and a
            // clip that keeps failing is not requested without end.
            record.IsDownloaded = true;
            DownloadFile(name, [this](bool) { LazyDownload(); });
            return;
        }
    }
    _lazyDone = true;
}

// Copies straight from the content folder during the call, without Fetch or a video check, and
// replaces clips already stored. A file that fails is logged and the loop goes on.
void DownloadManager::DebugItem()
{
    if (!EnsureStoreFolder())
        return;
    const auto source = GetRuntime().GetPaths().contentPath / kStoreFolderName;
    for (const auto& file : wp::FileStore::ListFiles(source)) {
        const std::string name = file.filename().string();
        if (!IsPlainFileName(name))
            continue;
        wp::Log::Error("CopyVideoRuntime 3 : {}", file.string());
        auto bytes = wp::FileStore::Read(file);
        wp::Expected<void> copied = bytes ? wp::FileStore::WriteAtomically(LocalPath(name), *bytes) : wp::Unexpected("cannot read it");
        if (!copied)
            wp::Log::Error("Failed to copy file: {} Error: {}", file.string(), copied.error());
    }
    wp::Log::Error("copy success \n from {} \n to {}", source.string(), StoreFolder().string());
}

// Writes one file name per line, the form SplitLines reads back. Only the extension is compared in
// lower case, so "Intro.MP4" is listed with its own spelling.
bool DownloadManager::GenerateVideoFileList(const std::filesystem::path& shippedFolder)
{
    const auto videos = shippedFolder / kStoreFolderName;
    if (!wp::FileStore::IsDirectory(videos))
        return false;
    std::string list;
    for (const auto& file : wp::FileStore::ListFiles(videos)) {
        const std::string ext = Lower(file.extension().string());
        if (ext == ".mp4" || ext == ".mov" || ext == ".avi" || ext == ".mkv")
            list += file.filename().string() + "\n";
    }
    // Without any clip nothing is written, and a list from an earlier run stays as it was.
    if (list.empty())
        return false;
    if (auto written = wp::FileStore::WriteAtomically(shippedFolder / "filelist.txt", list); !written) {
        wp::Log::Error("Cannot write {}: {}", (shippedFolder / "filelist.txt").string(), written.error());
        return false;
    }
    return true;
}
