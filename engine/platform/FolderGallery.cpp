/*
 * Saves videos as files in album folders. SaveVideo cleans the names on the caller's thread,
 * starts one thread per copy and lets CopyInto do the disk work; the outcome is posted to the
 * dispatcher, where it is logged, emitted as an event and handed to the callback. Each save is one
 * dispatcher job from BeginJob to EndJob. The threads are kept until the destructor, which joins
 * them.
 */
#include "engine/platform/FolderGallery.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Utf8.h"
#include "engine/platform/Knobs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wp {

namespace fs = std::filesystem;

std::string GalleryFileName(const std::string& stem, const std::string& extension, const std::string& fallbackStem,
    size_t maxBytes)
{
    auto clean = [](const std::string& text) {
        std::string valid = ValidUtf8(text);
        std::string out;
        for (unsigned char c : valid) {
            // Bytes from 0x80 up pass, so the characters of non-English names stay whole.
            if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
                continue;
            out += static_cast<char>(c);
        }
        // Leading dots would hide the file (and ".." is no name); leading or trailing spaces are
        // invisible to the user.
        size_t start = out.find_first_not_of(". ");
        if (start == std::string::npos)
            return std::string();
        size_t end = out.find_last_not_of(' ');
        return out.substr(start, end - start + 1);
    };
    // Cleaning strips the extension's leading dot, so both ".mp4" and "mp4" become "mp4" here and
    // get one dot back below.
    std::string ext = clean(extension);
    if (!ext.empty() && ext[0] != '.')
        ext = "." + ext;
    std::string name = clean(stem);
    if (name.empty())
        name = clean(fallbackStem);
    if (name.empty())
        name = "Video";
    // With a limit of 200 and ".mp4", the stem may take 196 bytes.
    size_t room = maxBytes > ext.size() ? maxBytes - ext.size() : 1;
    return TruncateUtf8(name, room) + ext;
}

namespace {

    // "name (n).ext" for the n-th clash.
    std::string Numbered(const std::string& fileName, int n)
    {
        // Zero is the first try, under the plain name; "clip.mp4" with 2 gives "clip (2).mp4".
        if (n == 0)
            return fileName;
        fs::path p(fileName);
        return p.stem().string() + " (" + std::to_string(n) + ")" + p.extension().string();
    }

    // Copies from the current position of one descriptor to the other until the end of input. The
    // caller keeps both descriptors and must sync and close them.
    Expected<void> CopyBytes(int from, int to)
    {
        std::vector<char> buffer(1 << 20);
        for (;;) {
            ssize_t n = ::read(from, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Unexpected(std::string("cannot read the video: ") + std::strerror(errno));
            if (n == 0)
                return {};
            // A write may take only part of the buffer: if 600 of 1000 bytes go out, the next
            // round writes the other 400.
            for (ssize_t done = 0; done < n;) {
                ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    return Unexpected(std::string("cannot write the copy: ") + std::strerror(errno));
                done += w;
            }
        }
    }

} // namespace

// The first failure is kept in copied and turns off the later steps, so each path after the
// temporary file exists ends in a rename or in its removal.
GallerySaveResult FolderGallery::CopyInto(const fs::path& source, const fs::path& folder, const std::string& fileName)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return Unexpected("cannot create " + folder.string() + ": " + ec.message());
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Unexpected("cannot open " + source.string() + ": " + std::strerror(errno));
    // Made inside the album folder because a rename cannot cross file systems. mkostemp fills in
    // the X characters in temp itself, which then holds the real name.
    char pattern[] = ".gallery-XXXXXX";
    std::string temp = (folder / pattern).string();
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        // The message is built before close, which may change errno.
        auto failed = Unexpected("cannot write into " + folder.string() + ": " + std::strerror(errno));
        ::close(in);
        return failed;
    }
    ::fchmod(out, 0644);
    Expected<void> copied = CopyBytes(in, out);
    ::close(in);
    // Synced before the rename, so that after a crash the final name does not stand for data that
    // never reached the disk.
    if (copied && ::fsync(out) != 0)
        copied = Unexpected(std::string("cannot sync the copy: ") + std::strerror(errno));
    if (::close(out) != 0 && copied)
        copied = Unexpected(std::string("cannot write the copy: ") + std::strerror(errno));
    std::optional<fs::path> named;
    // Tries the plain name, then " (1)" up to " (9999)". Only a name already taken moves on to the
    // next; other errors end the search.
    for (int n = 0; copied && !named && n < 10000; ++n) {
        fs::path target = folder / Numbered(fileName, n);
        // Never replaces: a file that appeared meanwhile keeps its name and the copy takes the next.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            named = target;
        else if (errno != EEXIST)
            copied = Unexpected("cannot name the copy " + target.string() + ": " + std::strerror(errno));
    }
    if (!named) {
        ::unlink(temp.c_str());
        if (!copied)
            return Unexpected(std::move(copied).error());
        return Unexpected("every name is taken in " + folder.string());
    }
    // Syncing the folder makes the new name itself durable. The copy is already in place, so a
    // failure here does not fail the save.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return *named;
}

// Runs the program with its output on a pipe and takes the answer only if it exited with 0 and
// printed an absolute path other than the home folder.
fs::path FolderGallery::UserVideosFolder()
{
    int pipeFds[2];
    std::string answer;
    if (::pipe2(pipeFds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = "xdg-user-dir";
        char which[] = "VIDEOS";
        char* argv[] = { program, which, nullptr };
        pid_t pid = -1;
        int spawned = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (spawned == 0) {
            char buffer[4096];
            ssize_t n = 0;
            // The read sees the end of the output only because the parent has closed its own write
            // end. Reading before waitpid also keeps the child from blocking on a full pipe.
            while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
                answer.append(buffer, static_cast<size_t>(n));
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                answer.clear();
        }
        ::close(pipeFds[0]);
    }
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    const char* home = std::getenv("HOME");
    // xdg-user-dir answers the home folder itself when VIDEOS is not configured.
    if (!answer.empty() && answer[0] == '/' && (!home || fs::path(answer) != fs::path(home)))
        return answer;
    // Without a usable HOME the folder is placed under the current directory.
    return home && *home ? fs::path(home) / "Videos" : fs::current_path() / "Videos";
}

FolderGallery::FolderGallery(fs::path root, MainThreadDispatcher& dispatcher, EventLog& events, const Knobs* knobs)
    : _root(std::move(root))
    , _dispatcher(dispatcher)
    , _events(events)
    , _knobs(knobs)
{
}

// Waits for running copies, since destroying a joinable std::thread ends the program. The copy
// threads do not take this mutex, so joining under it cannot deadlock.
FolderGallery::~FolderGallery()
{
    MutexLock lock(_mutex);
    for (auto& t : _copies)
        if (t.joinable())
            t.join();
}

void FolderGallery::SaveVideo(const fs::path& source, const std::string& album, const std::string& fileName,
    Callback done)
{
    const std::string albumName = GalleryFileName(album, "", "Videos");
    // Split by hand: a typed name may hold '/', which a path would read as a folder.
    const size_t dot = fileName.rfind('.');
    // "trip.mp4" splits into "trip" and ".mp4". A name starting with its only dot, or with a slash
    // after the last dot as in "a.b/c", is all stem; the latter becomes "a.bc".
    const bool hasExtension = dot != std::string::npos && dot > 0 && fileName.find_first_of("/\\", dot) == std::string::npos;
    const std::string name = GalleryFileName(hasExtension ? fileName.substr(0, dot) : fileName,
        hasExtension ? fileName.substr(dot) : "", "Video");
    const bool refused = _knobs && _knobs->GetString("gallery.result", "ok") == "error";
    // Ended in finish, which must therefore run exactly once on every path below.
    _dispatcher.BeginJob();
    auto finish = [&dispatcher = _dispatcher, &events = _events, albumName, name, done = std::move(done)](
                      GallerySaveResult result) {
        // The result is queued before EndJob, so the job does not count as ended while its result
        // is still unposted.
        dispatcher.Post([&events, albumName, name, done, result] {
            if (result)
                Log::Info("Video saved to the gallery: {}", result->string());
            else
                Log::Error("Video not saved to the gallery: {}", result.error());
            // On success this is the name actually used, such as "clip (1).mp4"; on failure it is
            // the name asked for.
            events.Emit("gallery",
                { { "album", albumName }, { "file", result ? result->filename().string() : name },
                    { "ok", result.has_value() } });
            if (done)
                done(result);
        });
        dispatcher.EndJob();
    };
    if (refused) {
        // Goes through finish as well, so a refusal also reaches the caller through the dispatcher
        // and not inside this call.
        finish(Unexpected("the gallery refused the video"));
        return;
    }
    MutexLock lock(_mutex);
    // The thread gets its own copies of the paths, because the caller's references may be gone
    // before it runs.
    _copies.emplace_back([source, folder = _root / albumName, name, finish] { finish(CopyInto(source, folder, name)); });
}

} // namespace wp
