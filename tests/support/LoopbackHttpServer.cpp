/*
 * Runs a small HTTP server on loopback sockets with one thread that accepts and one thread per
 * connection. Each connection thread reads a request, records it, looks up the route's handler,
 * then sends the answer and closes. Routes, recorded requests, the thread list and the stop flag
 * share one mutex, and one condition variable signals both new requests and the stop. A pipe
 * reaches the threads blocked in poll, which the condition variable can't wake. The destructor
 * relies on order: flag, wake-up, joins, then closing descriptors.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <zlib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace wp::test {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because this form of std::equal reads as many characters from b as
    // a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Returns a view into the caller's text, so it must not outlive that text; blank input gives an
// empty view.
std::string_view Trim(std::string_view s)
{
    // isspace is undefined for negative values, which a plain char above 127 may be, hence the
    // cast.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Deliberately its own short list: the server must not borrow the table of the client under test.
const char* DefaultReason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

std::string GzipText(std::string_view text)
{
    z_stream z {};
    // 15 + 16: a gzip header and trailer around the deflate stream.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // The bound depends on the level and wrapper set by deflateInit2, so it is asked for
    // afterwards. With that much room a single Z_FINISH call completes the stream, and total_out
    // then cuts off the unused tail.
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// send may take only part of the data, so the loop drops what was accepted and goes on with the
// rest. False means the peer can no longer be written to.
bool SendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        // Without MSG_NOSIGNAL, writing to a client that hung up would raise SIGPIPE and by
        // default end the whole test process.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Gives a socket that is bound but not yet listening; the caller owns the descriptor and must
// close it.
int BoundLoopbackSocket(uint16_t& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("loopback server: socket failed");
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back, so servers
    // running in parallel don't collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("loopback server: bind failed");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

std::optional<std::string> LoopbackRequest::Header(std::string_view name) const
{
    for (auto& [k, v] : headers)
        if (EqualsIgnoringCase(k, name))
            return v;
    return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer()
{
    _listenFd = BoundLoopbackSocket(_port);
    int pipeFds[2];
    if (::listen(_listenFd, 64) != 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(_listenFd);
        throw std::runtime_error("loopback server: listen failed");
    }
    _wakeRead = pipeFds[0];
    _wakeWrite = pipeFds[1];
    // Started last, since the loop uses the listening socket and the pipe at once.
    _acceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        // Set under the mutex so that a thread in WaitUnlessStopping can't check the flag, miss
        // the notification and then sleep through its full delay.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    // Every poll also watches the read end, so one byte wakes all of them.
    [[maybe_unused]] ssize_t ignored = ::write(_wakeWrite, "x", 1);
    // Joined before the list is taken: after this no new connection thread can be added.
    _acceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(_mutex);
        // Moved out so the joins run without the mutex; connection threads lock it themselves and
        // would otherwise deadlock with this one.
        connections.swap(_connections);
    }
    for (auto& t : connections)
        t.join();
    ::close(_listenFd);
    ::close(_wakeRead);
    ::close(_wakeWrite);
}

std::string LoopbackHttpServer::Url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
}

void LoopbackHttpServer::Route(std::string path, LoopbackResponse response)
{
    // The fixed answer is wrapped in a handler that returns a copy for each request, so both kinds
    // of route share one table.
    Route(std::move(path), Handler([response = std::move(response)](const LoopbackRequest&) { return response; }));
}

void LoopbackHttpServer::Route(std::string path, Handler handler)
{
    std::lock_guard lock(_mutex);
    _routes[std::move(path)] = std::move(handler);
}

std::vector<LoopbackRequest> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(_mutex);
    return _requests;
}

int LoopbackHttpServer::RequestCount(std::string_view path) const
{
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_requests.begin(), _requests.end(),
        [&](const LoopbackRequest& r) { return r.path == path; }));
}

bool LoopbackHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(_mutex);
    // Counts requests on all paths together, and returns at once if enough have already arrived.
    return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

std::string LoopbackHttpServer::RefusedUrl(std::string_view path)
{
    // A port that was just free; with nothing listening the kernel refuses the connection.
    uint16_t port = 0;
    ::close(BoundLoopbackSocket(port));
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

void LoopbackHttpServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = { { _listenFd, POLLIN, 0 }, { _wakeRead, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Checked before the listening socket, so a stop wins over a waiting client. The byte is
        // never read from the pipe, which keeps it readable for every other thread.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Checking the flag and adding the thread happen under one lock, so a connection accepted
        // during the stop is closed here instead of getting a thread. Finished threads stay in the
        // list until the destructor joins them.
        std::lock_guard lock(_mutex);
        if (_stopping) {
            ::close(fd);
            return;
        }
        _connections.emplace_back([this, fd] { Serve(fd); });
    }
}

// Returns false if the client closes early, the server stops or the request line lacks its two
// spaces; Serve then closes the connection without recording or answering anything.
bool LoopbackHttpServer::ReadRequest(int fd, LoopbackRequest& request)
{
    std::string data;
    size_t headEnd = std::string::npos;
    size_t contentLength = 0;
    for (;;) {
        // The 4 is the blank line's "\r\n\r\n". With a 35-byte head and Content-Length 5, reading
        // ends once 44 bytes are there.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength)
            break;
        pollfd fds[2] = { { fd, POLLIN, 0 }, { _wakeRead, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[1].revents)
            return false;
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
        if (headEnd != std::string::npos)
            continue;
        // Searches all data so far, since the separator may be split between two reads.
        headEnd = data.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            continue;

        std::string_view head(data.data(), headEnd);
        size_t lineEnd = head.find("\r\n");
        std::string_view requestLine = head.substr(0, lineEnd);
        size_t sp1 = requestLine.find(' ');
        size_t sp2 = requestLine.find(' ', sp1 + 1);
        if (sp1 == std::string_view::npos || sp2 == std::string_view::npos)
            return false;
        request.method = std::string(requestLine.substr(0, sp1));
        request.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
        // Without a query find gives npos, and substr then keeps the whole target.
        request.path = request.target.substr(0, request.target.find('?'));
        // The head excludes its final line break, so the last header finds no further "\r\n" and
        // ends the loop; a request without headers skips it.
        while (lineEnd != std::string_view::npos) {
            size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
            size_t colon = line.find(':');
            if (colon == std::string_view::npos)
                continue;
            request.headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
        }
        if (auto length = request.Header("Content-Length"))
            contentLength = std::stoul(*length);
    }
    // Bytes beyond the announced length are dropped; without Content-Length the body is empty.
    request.body = data.substr(headEnd + 4, contentLength);
    return true;
}

LoopbackResponse LoopbackHttpServer::Answer(const LoopbackRequest& request)
{
    // The handler is copied under the lock but called outside it, so it may itself call Route or
    // Requests, and a slow one doesn't block other connections.
    Handler handler;
    {
        std::lock_guard lock(_mutex);
        auto it = _routes.find(request.path);
        if (it != _routes.end())
            handler = it->second;
    }
    if (!handler)
        return LoopbackResponse { .status = 404, .body = "no route for " + request.path };
    return handler(request);
}

bool LoopbackHttpServer::Stopping() const
{
    std::lock_guard lock(_mutex);
    return _stopping;
}

std::string LoopbackHttpServer::Gzip(std::string_view text) { return GzipText(text); }

bool LoopbackHttpServer::WaitUnlessStopping(std::chrono::milliseconds duration)
{
    std::unique_lock lock(_mutex);
    // New requests also notify this condition variable; the predicate sends such wake-ups back to
    // waiting for the remaining time.
    return !_changed.wait_for(lock, duration, [&] { return _stopping; });
}

void LoopbackHttpServer::Serve(int fd)
{
    LoopbackRequest request;
    if (ReadRequest(fd, request)) {
        {
            std::lock_guard lock(_mutex);
            // Recorded before the handler and the delay, so a test can see a request arrive while
            // its answer is still held back.
            _requests.push_back(request);
        }
        _changed.notify_all();
        LoopbackResponse response = Answer(request);
        if (response.delay.count() <= 0 || WaitUnlessStopping(response.delay)) {
            std::string out = "HTTP/1.1 " + std::to_string(response.status) + " "
                + (response.reason.empty() ? DefaultReason(response.status) : response.reason) + "\r\n";
            for (auto& [k, v] : response.headers)
                out += k + ": " + v + "\r\n";
            if (!response.endless)
                out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            // Content-Length above uses the full size: a 10-byte body with closeAfterBytes 4
            // announces 10 and sends 4. A limit beyond the body is cut to its size.
            const size_t bodyBytes = std::min(response.body.size(), response.closeAfterBytes.value_or(response.body.size()));
            out.append(response.body, 0, bodyBytes);
            bool sent = SendAll(fd, out);
            // The first copy of the body went out with the head. An empty body is excluded because
            // SendAll would succeed without sending, and a client hanging up would go unnoticed.
            while (response.endless && sent && !response.body.empty() && !Stopping())
                sent = SendAll(fd, response.body);
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace wp::test
