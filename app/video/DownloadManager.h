#pragma once
#include "engine/platform/HttpRequest.h"
#include "framework/MonoSingleton.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wp {
class HttpClient;
struct HttpResult;
}

// The video store: the clips that calls, chats and the feed play, as files named by clip name in
// "<persistent data>/videos". Filled by the copy of the shipped clips (listed in "filelist.txt"),
// a lazy pass that fetches one missing clip per call record, on-demand downloads and the feed's
// background fetches, all through the HTTP client (file:// for the shipped files).
//
// Every file arrives through a temporary file in the store folder that is renamed when complete,
// so the store never holds a partial clip; an empty body, an answer over the DownloadMaxBytes
// setting and anything that does not open as a video are failures and are not stored. A stored
// file that does not open as a video counts as missing (and is removed), so a spoiled store heals
// by fetching or copying the clip again; temporary files left by a killed run go at start. Names are plain file names
// only (IsPlainFileName); one request per name is in flight, later callers join it. All
// operations and callbacks run on the main thread. A callback with a bool gets true when the clip
// is in the store afterwards.
class DownloadManager : public MonoSingleton<DownloadManager> {
public:
    using Callback = std::function<void(bool)>;
    static constexpr int DownloadTimeoutSeconds = 10;
    static constexpr int FeedTimeoutSeconds = 60;

    // Base URL of the download server (http://, https:// or file://; "content://" settings are
    // resolved by the scene). Set before the first frame.
    std::string DownloadMainURL {};
    // The shipped list of clips, in the shipped-files folder.
    std::string fileName { "filelist.txt" };

    // True when the store holds the clip as a complete regular file.
    bool IsFileExist(const std::string& fileName);
    // The store file's full path when it exists, otherwise nothing.
    std::optional<std::string> GetFilePath(const std::string& fileName);
    // DownloadVideo(fileName, callback, 10) in the background; returns at once.
    void DownloadFile(const std::string& fileName, Callback callback);
    // Makes sure the clip is in the store, fetching DownloadMainURL + "/" + name when missing;
    // then calls back once (on the main thread, never inside this call).
    void DownloadVideo(const std::string& fileName, Callback callback, int timeoutSeconds);
    // The feed's background fetch of one clip (60 s limit), without a callback.
    void CallDownloadVideo(const std::string& url);
    // Copies the shipped clips that the store misses; the lazy pass starts when it has finished.
    void CopyVideoRuntime();
    // One step of the lazy pass over the call records.
    void LazyDownload();
    // Reads a shipped text file; onComplete gets its non-empty lines, or nothing on failure.
    void ReadTextFileFromStreamingAssets(const std::string& fileName,
        std::function<void(std::optional<std::vector<std::string>>)> onComplete);
    // Copies one shipped file (a URL) to a path in the store; done(ok) when it has ended.
    void CopyVideoFile(const std::string& uri, const std::filesystem::path& destinationPath,
        Callback done = {});
    // Maintenance: copies every shipped clip into the store, replacing what is there.
    void DebugItem();

    // Authoring: writes "filelist.txt" in shippedFolder from the video files of its "videos"
    // folder (.mp4, .mov, .avi, .mkv, any case), in name order. False when there was nothing to
    // write (the old list is then kept).
    static bool GenerateVideoFileList(const std::filesystem::path& shippedFolder);

    // A name that can be joined into a path and a URL as one file: not empty, no '/', '\\', NUL or
    // control characters, not "." or "..".
    static bool IsPlainFileName(std::string_view name);
    // Splits at every CR and LF and drops empty entries.
    static std::vector<std::string> SplitLines(std::string_view text);
    // base joined with the percent-encoded name ("/" added unless base ends with one).
    static std::string JoinUrl(std::string_view base, std::string_view name);

    std::filesystem::path StoreFolder() const;
    // Set once the copy pass and the lazy pass have nothing left to do (tests, tours).
    bool IsIdle() const;

protected:
    void Initiate() override;
    void Start() override;
    void OnDestroy() override;

private:
    // ok, and the client's error text when not.
    using FetchHandler = std::function<void(bool ok, const std::string& error)>;
    struct Request {
        wp::HttpRequestId id { 0 };
        std::vector<FetchHandler> handlers;
    };
    wp::HttpClient* Http();
    // Starts the one request for name (url into the store file), or joins the one in flight.
    void Fetch(const std::string& name, const std::string& url, int timeoutSeconds, FetchHandler handler);
    void OnFetched(const std::string& name, const wp::HttpResult& result);
    // Logs the refusal of a name that is not a plain file name.
    bool CheckName(const std::string& name, const char* what);
    bool HasStoreFile(const std::string& name) const;
    // Removes the ".<name>.part-XXXXXX" files of transfers that a killed run left behind.
    void RemoveStalePartialFiles();
    std::filesystem::path LocalPath(const std::string& name) const;
    bool EnsureStoreFolder();
    // Callbacks never run inside the call that was given them.
    void CallBackLater(Callback callback, bool ok);
    void FinishCopy(bool complete);

    std::map<std::string, Request> _inFlight;
    // Sizes of the store files known to open as videos in this run, so each is probed once.
    mutable std::map<std::string, std::uintmax_t> _playable;
    int _copiesLeft { 0 };
    bool _copyStarted { false };
    bool _copyFailed { false };
    bool _copyDone { false };
    bool _lazyDone { false };
};
