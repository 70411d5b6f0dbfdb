/*
 * Keeps a numbered run of records in two places: the oldest in an unlinked file, the newest in
 * memory. Append adds to memory and, once the budget is passed, has Spill write the oldest records
 * to the file as one block. Visit reads back across both, file first, so numbers come out in order
 * without a gap. What ties them together is the numbering: the file holds _spilled records from
 * _base on, and memory carries on from there.
 */
#include "engine/core/SpillingLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace wp {

namespace {
    std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}

SpillingLog::SpillingLog(size_t budgetBytes, std::filesystem::path folder, Codec codec)
    : _budget(budgetBytes), _folder(std::move(folder)), _codec(std::move(codec))
{
}

SpillingLog::~SpillingLog()
{
    if (_fd >= 0)
        ::close(_fd);
}

std::optional<std::string> SpillingLog::Append(std::string record)
{
    // A text built by appending has up to twice its size reserved.
    record.shrink_to_fit();
    // Cost goes by the text's size, not its capacity, so the shrink comes first; Spill later
    // subtracts the same amount.
    _memoryBytes += Cost(record);
    _memory.push_back(std::move(record));
    // The newest record stays in memory even when it alone exceeds the budget. After a failed
    // write, _retryAbove holds off further attempts.
    if (MemoryBytes() <= _budget || _memory.size() <= 1 || (_retryAbove && MemoryBytes() <= _retryAbove))
        return std::nullopt;
    return Spill();
}

bool SpillingLog::OpenFile(std::string& error)
{
    if (_fd >= 0)
        return true;
    std::error_code ec;
    const std::filesystem::path folder = _folder.empty() ? std::filesystem::temp_directory_path(ec) : _folder;
    if (ec) {
        error = "no temporary folder: " + ec.message();
        return false;
    }
    std::string name = (folder / "wobblepop-spill-XXXXXX").string();
    // mkstemp makes the file 0600; unlinked at once, it lives only as long as this descriptor.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Errno(("cannot create a spill file in " + folder.string()).c_str());
        return false;
    }
    ::unlink(name.c_str());
    _fd = fd;
    return true;
}

std::optional<std::string> SpillingLog::Spill()
{
    // Down to seven eighths of the budget: the file is written in blocks, not a line per record.
    const size_t target = _budget - _budget / 8;
    // Members stay untouched until the whole block is written, so a failure loses no record.
    std::string block;
    std::vector<off_t> marks;
    size_t moved = 0, movedBytes = 0;
    // With a budget of 800 the target is 700, and at least one record is left behind.
    while (_memory.size() - moved > 1 && MemoryBytes() - movedBytes > target) {
        const std::string& record = _memory[moved];
        const int64_t n = _base + _spilled + static_cast<int64_t>(moved);
        // With _base 0 and 250 records spilled, the seventh one moved is number 256 and gets a
        // mark at the offset where its line will start.
        if ((n - _base) % kIndexStride == 0)
            marks.push_back(_fileSize + static_cast<off_t>(block.size()));
        // The line must hold no newline of its own, because Visit counts records by newlines.
        block += _codec.toLine ? _codec.toLine(n, record) : record;
        block += '\n';
        movedBytes += Cost(record);
        ++moved;
    }
    std::string error;
    bool ok = OpenFile(error);
    for (size_t done = 0; ok && done < block.size();) {
        const ssize_t w = ::pwrite(_fd, block.data() + done, block.size() - done, _fileSize + static_cast<off_t>(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            error = Errno("cannot write the spill file");
            // What did get written is cut off again: the file holds whole records only.
            [[maybe_unused]] int rc = ::ftruncate(_fd, _fileSize);
            ok = false;
            break;
        }
        done += static_cast<size_t>(w);
    }
    if (!ok) {
        // With a budget of 100 and 110 bytes held, the next attempt waits until memory exceeds
        // 210, so a full disk isn't tried on every Append.
        _retryAbove = MemoryBytes() + _budget;
        if (_reported)
            return std::nullopt;
        _reported = true;
        return error;
    }
    _retryAbove = 0;
    _fileSize += static_cast<off_t>(block.size());
    _index.insert(_index.end(), marks.begin(), marks.end());
    _memory.erase(_memory.begin(), _memory.begin() + static_cast<std::ptrdiff_t>(moved));
    _memoryBytes -= movedBytes;
    _spilled += static_cast<int64_t>(moved);
    return std::nullopt;
}

void SpillingLog::Visit(int64_t since, const std::function<bool(int64_t, const std::string&)>& visit) const
{
    since = std::max(since, _base);
    const int64_t memoryFirst = _base + _spilled;
    if (since < memoryFirst) {
        // For since 600 and _base 0 the mark is 2: reading starts at record 512 and passes over 88
        // lines.
        const size_t mark = static_cast<size_t>((since - _base) / kIndexStride);
        int64_t n = _base + static_cast<int64_t>(mark) * kIndexStride;
        off_t offset = _index[mark];
        std::string line;
        std::vector<char> buffer(64 * 1024);
        char* chunk = buffer.data();
        while (n < memoryFirst) {
            if (offset >= _fileSize)
                throw std::runtime_error("the spill file ends before record " + std::to_string(n));
            const ssize_t r = ::pread(_fd, chunk, static_cast<size_t>(std::min<off_t>(static_cast<off_t>(buffer.size()), _fileSize - offset)), offset);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                throw std::runtime_error(Errno("cannot read the spill file"));
            offset += r;
            for (const char* p = chunk; p < chunk + r && n < memoryFirst;) {
                const char* end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(chunk + r - p)));
                // A line cut off by the end of the chunk is kept in line and completed from the
                // next read.
                if (!end) {
                    line.append(p, static_cast<size_t>(chunk + r - p));
                    break;
                }
                if (n >= since) {
                    line.append(p, static_cast<size_t>(end - p));
                    if (!visit(n, _codec.fromLine ? _codec.fromLine(line) : line))
                        return;
                }
                line.clear();
                ++n;
                p = end + 1;
            }
        }
    }
    // When since lies in the file the difference is negative, and memory is visited from its first
    // record.
    for (size_t i = static_cast<size_t>(std::max<int64_t>(since - memoryFirst, 0)); i < _memory.size(); ++i)
        if (!visit(memoryFirst + static_cast<int64_t>(i), _memory[i]))
            return;
}

void SpillingLog::Clear()
{
    // Next() is computed from _spilled and _memory, so it must be taken before they are reset: 300
    // spilled and 20 in memory give a new _base of 320.
    _base = Next();
    _memory.clear();
    _memoryBytes = 0;
    _spilled = 0;
    _index.clear();
    _index.shrink_to_fit();
    _retryAbove = 0;
    // The descriptor stays open, and the next Spill writes from offset 0 again.
    if (_fd >= 0) {
        [[maybe_unused]] int rc = ::ftruncate(_fd, 0);
        _fileSize = 0;
    }
}

} // namespace wp
