#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace wp {

// Numbered records of which memory keeps only the newest within a byte budget; the older ones
// move, in order, to a spill file as JSON lines, so a reader asking from any number still gets
// every record from there on. The file is made with mkstemp in the system's temporary folder
// (or the given one), private to the user, and unlinked at once: it goes with the process,
// however that ends. A sparse index (the file offset of every kIndexStride-th record) lets a read
// start near its first record instead of at the top of the file. When the file cannot be written
// (a full disk) the records stay in memory, as many as there are, and a later overflow tries
// again. Not locked: the owner locks.
class SpillingLog {
public:
    static constexpr int64_t kIndexStride = 256;

    // A record as memory holds it -> one JSON line (no '\n'), and back. Without them the record
    // is its own JSON line.
    struct Codec {
        std::function<std::string(int64_t n, const std::string& record)> toLine;
        std::function<std::string(std::string_view line)> fromLine;
    };

    explicit SpillingLog(size_t budgetBytes, std::filesystem::path folder = {}, Codec codec = {});
    ~SpillingLog();
    SpillingLog(const SpillingLog&) = delete;
    SpillingLog& operator=(const SpillingLog&) = delete;

    int64_t Next() const { return _base + _spilled + static_cast<int64_t>(_memory.size()); }
    // Appends a record numbered Next(). Returns why the spill file could not be written, the
    // first time it could not (the owner reports it once: the owner may be the logger itself).
    std::optional<std::string> Append(std::string record);
    // visit(n, record) for every record with n >= since, in order, until visit returns false.
    // Throws std::runtime_error when the spill file cannot be read back.
    void Visit(int64_t since, const std::function<bool(int64_t, const std::string&)>& visit) const;
    // Forgets every record; numbers go on.
    void Clear();

    // Memory taken by the records kept in memory, their bookkeeping and the index.
    size_t MemoryBytes() const { return _memoryBytes + _index.capacity() * sizeof(off_t); }
    int64_t Spilled() const { return _spilled; }
    size_t Budget() const { return _budget; }

private:
    // What a record takes on the heap: its string, and past the short-string buffer the block
    // malloc gives for its text (16-byte steps, 8 bytes of header).
    static size_t Cost(const std::string& record)
    {
        return sizeof(std::string) + (record.size() < 16 ? 0 : (record.size() + 1 + 8 + 15) / 16 * 16);
    }
    std::optional<std::string> Spill();
    bool OpenFile(std::string& error);

    size_t _budget;
    std::filesystem::path _folder;
    Codec _codec;
    std::deque<std::string> _memory;
    size_t _memoryBytes { 0 };
    int64_t _base { 0 };    // the number of the first record kept (in the file, or else in memory)
    int64_t _spilled { 0 }; // records in the file: _base .. _base + _spilled - 1
    int _fd { -1 };
    off_t _fileSize { 0 };
    std::vector<off_t> _index; // _index[i]: offset of record _base + i * kIndexStride
    size_t _retryAbove { 0 };  // after a failed write: memory to reach before the next attempt
    bool _reported { false };
};

} // namespace wp
