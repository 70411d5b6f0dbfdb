/*
 * Runs HTTP and file transfers with libcurl. Send registers a Transfer and hands it to one worker
 * thread, which drives the transfers through a multi handle and posts each result to the
 * dispatcher; there the download is moved into place and the callback runs. The registry holds a
 * transfer until it is delivered or dropped, which is how Cancel and Progress find it. Each Send
 * begins one dispatcher job, ended once by Deliver or Drop. Fetch uses no worker and runs a single
 * transfer on the calling thread.
 */
#include "engine/platform/HttpClient.h"

#include "engine/core/Mutex.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fmt/format.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace wp {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCannotConnect = "Cannot connect to destination host";
constexpr const char* kTimeout = "Request timeout";

// call_once makes concurrent first users wait until the setup is complete. Prepare comes here as
// well as the worker, since Fetch needs no client.
void EnsureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsFileUrl(std::string_view url)
{
    constexpr std::string_view scheme = "file:";
    return url.size() >= scheme.size()
        && std::equal(scheme.begin(), scheme.end(), url.begin(),
            [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::string_view Trim(std::string_view s)
{
    // The cast is needed because isspace is undefined for negative char values.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string ProtocolErrorText(int status, const std::string& serverReason)
{
    // HTTP/2 responses carry no reason phrase, so the standard one is used whatever the server said.
    const char* reason = HttpReasonPhrase(status);
    if (reason)
        return fmt::format("HTTP/1.1 {} {}", status, reason);
    if (!serverReason.empty())
        return fmt::format("HTTP/1.1 {} {}", status, serverReason);
    return fmt::format("HTTP/1.1 {} Unknown Error", status);
}

} // namespace

// One request from its start to its result. Lives on the worker thread while it runs (or on the
// caller's thread for Fetch); the main thread reads only the atomics until the result is posted.
struct HttpClient::Transfer {
    HttpRequestId id { 0 };
    HttpRequest request;
    Callback onDone;
    // Once set, it is not cleared. It is tested before the start, in each sweep, before posting
    // and again at delivery, so a late cancel still suppresses the callback.
    std::atomic<bool> cancelled { false };
    std::atomic<bool> done { false };
    std::atomic<int64_t> received { 0 };
    std::atomic<int64_t> total { 0 };

    CURL* easy { nullptr };
    FILE* out { nullptr };
    fs::path tempPath;
    // Why OnBody or CloseFile failed; curl itself reports a refused body only as a general write
    // error.
    std::string writeError;
    std::string statusReason;
    int64_t bodyBytes { 0 };
    char curlError[CURL_ERROR_SIZE] {};
    HttpResult result;

    Transfer() = default;
    // curl holds pointers to this object and its error buffer, so it must stay at one address.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer()
    {
        // Covers a download that was never placed, for example one whose posted delivery found it
        // cancelled.
        DiscardFile();
        if (easy)
            curl_easy_cleanup(easy);
    }

    bool IsNetwork() const { return !IsFileUrl(request.url); }

    // Clears body and file but keeps url, status and headers, so a protocol error can still be
    // examined.
    void Fail(HttpResultKind kind, std::string error)
    {
        result.kind = kind;
        result.error = std::move(error);
        result.body.clear();
        result.file.clear();
    }

    // False when the request cannot start; result then holds the failure.
    bool Prepare()
    {
        EnsureCurlInitialised();
        result.url = request.url;
        // Opened before the curl handle, so a bad destination fails without any transfer.
        if (!request.destination.empty() && !OpenTempFile())
            return false;
        easy = curl_easy_init();
        if (!easy) {
            Fail(HttpResultKind::DataProcessingError, "Cannot create the request");
            DiscardFile();
            return false;
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        // A request may name a local file itself, but the redirect list leaves "file" out, so a
        // server cannot send the client to one.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        // One redirect more ends in a curl error, which FailFromCurl reports as a connection
        // error.
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        // The first option checks the certificate chain, the second that the certificate belongs
        // to the host asked for; both are needed to know who answers.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Signals cannot be used for time limits on a worker thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Zero or less sets no overall time limit.
        if (request.timeoutSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
        if (request.destination.empty()) {
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        } else {
            // A file is stored byte for byte as sent: decoding a compressed answer on the way
            // could turn a small transfer into an unbounded file.
            curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        }
        // Lets curl refuse an answer whose announced size is too large; OnBody applies the same
        // limit to the bytes that really arrive.
        if (request.maxBytes > 0)
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Wobblepop");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
        // The callbacks are static because curl takes plain function pointers; this object comes
        // back to them as the user pointer.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        // curl leaves progress reports off by default, and OnProgress would not be called.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        return true;
    }

    // Turns curl's outcome into the result. A successful download stays in its temporary file
    // until PlaceDownload.
    void Finish(CURLcode code)
    {
        // Closed before anything is decided, so a failed flush can still turn a complete transfer
        // into an error.
        const bool flushed = CloseFile();
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = static_cast<int>(status);
        // Curl errors come first, then HTTP status, then disk errors. Only codes from 400 up are
        // failures, so a 304 counts as success.
        if (code != CURLE_OK) {
            FailFromCurl(code);
        } else if (IsNetwork() && status >= 400) {
            // The error page stays readable (services explain their refusals there).
            std::string body = std::move(result.body);
            // Fail empties the body, which is why it is moved aside before and put back after.
            Fail(HttpResultKind::ProtocolError, ProtocolErrorText(result.status, statusReason));
            result.body = std::move(body);
        } else if (!flushed) {
            Fail(HttpResultKind::DataProcessingError, writeError);
        } else {
            result.kind = HttpResultKind::Success;
            result.error.clear();
            if (request.check) {
                // Runs before the rename, on the thread that ran the transfer, and sees either the
                // body or the temporary file. A rejected download thus leaves the destination as
                // it was.
                if (auto checked = request.check(result.body, tempPath); !checked)
                    Fail(HttpResultKind::DataProcessingError, std::move(checked).error());
            }
        }
        if (!result.Ok())
            DiscardFile();
    }

    // Renames a finished download onto its destination. Done when the result is delivered, so
    // that a request cancelled up to that moment leaves the destination untouched.
    void PlaceDownload()
    {
        if (!result.Ok() || tempPath.empty())
            return;
        std::error_code ec;
        // The temporary file is in the destination's folder, so this replaces an existing file in
        // one step.
        fs::rename(tempPath, request.destination, ec);
        if (ec) {
            DiscardFile();
            Fail(HttpResultKind::DataProcessingError,
                fmt::format("Cannot move the download to {}: {}", request.destination.string(), ec.message()));
            return;
        }
        // An empty path marks the file as handed over, so DiscardFile has nothing left to remove.
        tempPath.clear();
        result.file = request.destination;
    }

private:
    void FailFromCurl(CURLcode code)
    {
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            Fail(HttpResultKind::ConnectionError, kTimeout);
            break;
        case CURLE_COULDNT_CONNECT:
        // A local file that cannot be read is reported like an unreachable host, so callers handle
        // both alike.
        case CURLE_FILE_COULDNT_READ_FILE:
            Fail(HttpResultKind::ConnectionError, kCannotConnect);
            break;
        case CURLE_WRITE_ERROR:
            // Returning 0 from OnBody ends up here, with the real reason in writeError.
            Fail(HttpResultKind::DataProcessingError, writeError.empty() ? CurlMessage(code) : writeError);
            break;
        case CURLE_FILESIZE_EXCEEDED:
            Fail(HttpResultKind::DataProcessingError, TooLargeText());
            break;
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_OUT_OF_MEMORY:
            Fail(HttpResultKind::DataProcessingError, CurlMessage(code));
            break;
        // Name lookup and TLS failures, among others, count as connection errors.
        default:
            Fail(HttpResultKind::ConnectionError, CurlMessage(code));
            break;
        }
    }

    std::string TooLargeText() const
    {
        return fmt::format("The answer is larger than the limit of {} bytes", request.maxBytes);
    }

    std::string CurlMessage(CURLcode code) const
    {
        // curl fills the buffer only when it has details; otherwise its general text for the code
        // is used.
        return curlError[0] ? std::string(curlError) : std::string(curl_easy_strerror(code));
    }

    bool OpenTempFile()
    {
        const fs::path& dest = request.destination;
        // A destination such as "maps/" names a folder and no file.
        if (dest.filename().empty()) {
            Fail(HttpResultKind::DataProcessingError, "Invalid download destination " + dest.string());
            return false;
        }
        fs::path dir = dest.parent_path();
        if (dir.empty())
            dir = ".";
        std::error_code ec;
        // An error here is not examined because mkstemp then fails in the missing folder and
        // reports it.
        fs::create_directories(dir, ec);
        // "maps/a.zip" downloads into "maps/.a.zip.part-XXXXXX", with the X characters replaced by
        // mkstemp.
        std::string name = (dir / ("." + dest.filename().string() + ".part-XXXXXX")).string();
        int fd = mkstemp(name.data());
        if (fd < 0) {
            Fail(HttpResultKind::DataProcessingError,
                fmt::format("Cannot create {}: {}", name, std::strerror(errno)));
            return false;
        }
        // mkstemp makes the file private; a downloaded file is as readable as any other we write.
        fchmod(fd, 0644);
        // On success the stream owns the descriptor and closes it; on failure both descriptor and
        // file must be cleaned up by hand.
        out = fdopen(fd, "wb");
        if (!out) {
            ::close(fd);
            ::unlink(name.c_str());
            Fail(HttpResultKind::DataProcessingError,
                fmt::format("Cannot open {}: {}", name, std::strerror(errno)));
            return false;
        }
        tempPath = name;
        return true;
    }

    // False when the written bytes may not all have reached the disk.
    bool CloseFile()
    {
        if (!out)
            return true;
        // fflush must come first, since fsync only covers what has already left the stream's
        // buffer.
        bool ok = std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
        if (!ok && writeError.empty())
            writeError = fmt::format("Cannot write {}: {}", tempPath.string(), std::strerror(errno));
        // The stream is closed even after a failed flush, and the earlier error text is kept.
        if (std::fclose(out) != 0 && ok) {
            ok = false;
            writeError = fmt::format("Cannot write {}: {}", tempPath.string(), std::strerror(errno));
        }
        out = nullptr;
        return ok;
    }

public:
    // Removes a half-written download.
    void DiscardFile()
    {
        // Resets what it releases, so Finish, the sweep and the destructor may each call it
        // without doing the work twice.
        if (out) {
            std::fclose(out);
            out = nullptr;
        }
        if (!tempPath.empty()) {
            std::error_code ec;
            fs::remove(tempPath, ec);
            tempPath.clear();
        }
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        t->bodyBytes += static_cast<int64_t>(bytes);
        // With a limit of 1000, a first block of 600 is stored and a second of 500 makes 1100 and
        // is refused. Returning fewer bytes than given makes curl abort the transfer, and Finish
        // removes the part already stored.
        if (t->request.maxBytes > 0 && t->bodyBytes > t->request.maxBytes) {
            // Without a Content-Length nothing stops an answer before it arrives.
            t->writeError = t->TooLargeText();
            return 0;
        }
        if (t->out) {
            if (std::fwrite(data, 1, bytes, t->out) != bytes) {
                t->writeError = fmt::format("Cannot write {}: {}", t->tempPath.string(), std::strerror(errno));
                return 0;
            }
        } else {
            t->result.body.append(data, bytes);
        }
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        // curl passes one header line at a time without a terminating NUL, so the length must be
        // used; trimming also drops the line end.
        std::string_view line = Trim(std::string_view(data, bytes));
        if (line.starts_with("HTTP/")) {
            // A new response (after a redirect): only the last one's headers are reported.
            t->result.headers.clear();
            t->statusReason.clear();
            // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 leave "Not Found". "HTTP/2 404"
            // has no second space, so the reason stays empty.
            size_t codeStart = line.find(' ');
            size_t reasonStart = codeStart == std::string_view::npos ? codeStart : line.find(' ', codeStart + 1);
            if (reasonStart != std::string_view::npos)
                t->statusReason = std::string(Trim(line.substr(reasonStart + 1)));
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            t->result.headers.emplace_back(
                std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
        }
        return bytes;
    }

    static int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
    {
        auto* t = static_cast<Transfer*>(user);
        // Written by the worker and read by Progress on another thread, hence atomic. The total is
        // 0 while the size is unknown.
        t->received = static_cast<int64_t>(downloaded);
        t->total = static_cast<int64_t>(downloadTotal);
        // Any other value would abort the transfer; cancelling is left to SweepActive.
        return 0;
    }
};

// Requests sent and not yet delivered or dropped. Shared with the posted deliveries, which may run
// after the client is gone.
struct HttpClient::Registry {
    Mutex mutex;
    std::unordered_map<HttpRequestId, std::shared_ptr<Transfer>> live WP_GUARDED_BY(mutex);

    // Hands out shared ownership, so the transfer outlives the lock even if it is erased right
    // after.
    std::shared_ptr<Transfer> Find(HttpRequestId id)
    {
        MutexLock lock(mutex);
        auto it = live.find(id);
        return it == live.end() ? nullptr : it->second;
    }

    void Erase(HttpRequestId id)
    {
        MutexLock lock(mutex);
        live.erase(id);
    }
};

// The thread that runs every transfer through one curl multi handle.
class HttpClient::Worker {
public:
    Worker(MainThreadDispatcher& dispatcher, EventLog& events, std::shared_ptr<Registry> registry)
        : _dispatcher(dispatcher)
        , _events(events)
        , _registry(std::move(registry))
    {
        EnsureCurlInitialised();
        // Must exist before the thread starts, since Run uses it at once.
        _multi = curl_multi_init();
        _thread = std::thread([this] { Run(); });
    }

    // Stop, wake, join, then free: the thread still needs the multi handle while ShutDown takes
    // the running transfers out of it.
    ~Worker()
    {
        {
            MutexLock lock(_mutex);
            _stop = true;
        }
        Wake();
        _thread.join();
        curl_multi_cleanup(_multi);
    }

    void Enqueue(std::shared_ptr<Transfer> t)
    {
        {
            MutexLock lock(_mutex);
            _incoming.push_back(std::move(t));
        }
        Wake();
    }

    // May be called from any thread. A wakeup sent while the worker is not polling makes its next
    // poll return at once, so it is not lost.
    void Wake() { curl_multi_wakeup(_multi); }

    void SetOffline(bool offline)
    {
        _offline = offline;
        Wake();
    }

    bool Offline() const { return _offline; }

private:
    // Each round takes new requests, ends cancelled ones, lets curl work, delivers what finished
    // and then sleeps until there is traffic, a wakeup or a second has passed.
    void Run()
    {
        for (;;) {
            std::deque<std::shared_ptr<Transfer>> incoming;
            {
                MutexLock lock(_mutex);
                // Leaving the loop releases the lock, which ShutDown takes again itself.
                if (_stop)
                    break;
                // Swapped out so that starting transfers, which may open files, does not hold up
                // Send.
                incoming.swap(_incoming);
            }
            for (auto& t : incoming)
                Start(std::move(t));
            // Before curl works, so a cancelled transfer gets no further step.
            SweepActive();
            int running = 0;
            curl_multi_perform(_multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                // The message does not survive removing its handle.
                const CURLcode code = msg->data.result;
                auto it = _active.find(msg->easy_handle);
                if (it == _active.end())
                    continue;
                std::shared_ptr<Transfer> t = std::move(it->second);
                _active.erase(it);
                // A handle must leave the multi handle before it is cleaned up, and Finish still
                // reads the status from it, so Release comes last.
                curl_multi_remove_handle(_multi, t->easy);
                t->Finish(code);
                Release(*t);
                Deliver(std::move(t));
            }
            // curl shortens the wait to its own next deadline (time limits, retries).
            curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
        }
        ShutDown();
    }

    void Start(std::shared_ptr<Transfer> t)
    {
        if (t->cancelled) {
            Drop(*t);
            return;
        }
        // Local files are still served while offline.
        if (_offline && t->IsNetwork()) {
            FailOffline(*t);
            Deliver(std::move(t));
            return;
        }
        if (!t->Prepare()) {
            Deliver(std::move(t));
            return;
        }
        curl_multi_add_handle(_multi, t->easy);
        _active.emplace(t->easy, std::move(t));
    }

    // Ends the running transfers that were cancelled or cut off by going offline.
    void SweepActive()
    {
        // Read once, so the whole sweep follows one answer even if the switch changes meanwhile.
        const bool offline = _offline;
        for (auto it = _active.begin(); it != _active.end();) {
            Transfer& t = *it->second;
            if (!t.cancelled && !(offline && t.IsNetwork())) {
                ++it;
                continue;
            }
            // Taken over before the erase, which could otherwise destroy the transfer still in
            // use.
            std::shared_ptr<Transfer> owned = std::move(it->second);
            it = _active.erase(it);
            curl_multi_remove_handle(_multi, owned->easy);
            Release(*owned);
            owned->DiscardFile();
            if (owned->cancelled) {
                Drop(*owned);
            } else {
                FailOffline(*owned);
                Deliver(std::move(owned));
            }
        }
    }

    static void FailOffline(Transfer& t)
    {
        t.DiscardFile();
        // A transfer cut off midway may already have a status and headers; they are cleared so
        // that it looks like a host never reached.
        t.result.url = t.request.url;
        t.result.status = 0;
        t.result.headers.clear();
        t.Fail(HttpResultKind::ConnectionError, kCannotConnect);
    }

    static void Release(Transfer& t)
    {
        if (t.easy) {
            curl_easy_cleanup(t.easy);
            // Keeps the destructor from cleaning up the same handle again.
            t.easy = nullptr;
        }
    }

    // Ends a request without a callback or an event; its job still has to be ended.
    void Drop(Transfer& t)
    {
        t.DiscardFile();
        _registry->Erase(t.id);
        _dispatcher.EndJob();
    }

    void Deliver(std::shared_ptr<Transfer> t)
    {
        if (t->cancelled) {
            Drop(*t);
            return;
        }
        // Posted before EndWork so that the pending count never drops to zero in between.
        _dispatcher.Post([registry = _registry, events = &_events, t] {
            // Erased before the callback, so inside it Cancel returns false and Progress gives
            // nothing for this id.
            registry->Erase(t->id);
            // Catches a cancel made between posting and delivery. The temporary file goes when the
            // last owner of the transfer lets go.
            if (t->cancelled)
                return;
            t->PlaceDownload();
            HttpResult result = std::move(t->result);
            events->Emit("http", { { "url", result.url }, { "ok", result.Ok() }, { "status", result.status } });
            if (t->onDone)
                t->onDone(std::move(result));
        });
        _dispatcher.EndJob();
        // Only now, so that whoever sees it can count on the next drain delivering the result.
        t->done = true;
    }

    void ShutDown()
    {
        // Marked cancelled and dropped rather than delivered, so that every job begun by Send is
        // ended without calling back.
        for (auto& [easy, t] : _active) {
            curl_multi_remove_handle(_multi, easy);
            Release(*t);
            t->cancelled = true;
            Drop(*t);
        }
        _active.clear();
        std::deque<std::shared_ptr<Transfer>> incoming;
        {
            MutexLock lock(_mutex);
            incoming.swap(_incoming);
        }
        // Requests that never started have a registry entry and a job too.
        for (auto& t : incoming) {
            t->cancelled = true;
            Drop(*t);
        }
    }

    MainThreadDispatcher& _dispatcher;
    EventLog& _events;
    std::shared_ptr<Registry> _registry;
    CURLM* _multi { nullptr };
    Mutex _mutex;
    std::deque<std::shared_ptr<Transfer>> _incoming WP_GUARDED_BY(_mutex);
    bool _stop WP_GUARDED_BY(_mutex) { false };
    std::atomic<bool> _offline { false };
    // Touched only by the worker thread, so it needs no lock. Keyed by the easy handle because
    // that is what curl's messages name.
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> _active;
    std::thread _thread;
};

HttpClient::HttpClient(MainThreadDispatcher& dispatcher, EventLog& events)
    : _registry(std::make_shared<Registry>())
    , _worker(std::make_unique<Worker>(dispatcher, events, _registry))
    , _dispatcher(dispatcher)
{
}

HttpClient::~HttpClient()
{
    // Results already posted must not reach callers that are being torn down with the client.
    {
        // Released before the worker is stopped, because dropping its transfers takes this mutex
        // again.
        MutexLock lock(_registry->mutex);
        for (auto& [id, t] : _registry->live)
            t->cancelled = true;
    }
    _worker.reset();
}

HttpRequestId HttpClient::Send(HttpRequest request, Callback onDone)
{
    auto t = std::make_shared<Transfer>();
    t->id = ++_nextId;
    t->request = std::move(request);
    t->onDone = std::move(onDone);
    {
        MutexLock lock(_registry->mutex);
        _registry->live.emplace(t->id, t);
    }
    // Begun, like the registration above, before the worker sees the request; a quick failure
    // could otherwise end the job before it began.
    _dispatcher.BeginJob();
    // Read now because t is moved away on the next line.
    HttpRequestId id = t->id;
    _worker->Enqueue(std::move(t));
    return id;
}

bool HttpClient::Cancel(HttpRequestId id)
{
    auto t = _registry->Find(id);
    // The exchange lets only the first cancel of a request return true.
    if (!t || t->cancelled.exchange(true))
        return false;
    // Without this the worker might notice only when its poll runs out.
    _worker->Wake();
    return true;
}

std::optional<HttpProgress> HttpClient::Progress(HttpRequestId id) const
{
    auto t = _registry->Find(id);
    if (!t || t->cancelled)
        return std::nullopt;
    return HttpProgress { t->received.load(), t->total.load(), t->done.load() };
}

void HttpClient::SetOffline(bool offline) { _worker->SetOffline(offline); }

bool HttpClient::Offline() const { return _worker->Offline(); }

// Blocks until the transfer ends and returns its result directly. It has no id, job or event, and
// the offline switch does not affect it.
HttpResult HttpClient::Fetch(const std::string& url, int timeoutSeconds)
{
    Transfer t;
    t.request.url = url;
    t.request.timeoutSeconds = timeoutSeconds;
    if (!t.Prepare())
        return std::move(t.result);
    t.Finish(curl_easy_perform(t.easy));
    // No destination is set, so the answer is in the body and there is nothing to move.
    t.PlaceDownload();
    return std::move(t.result);
}

} // namespace wp
