/*
 * Yields one stable hex text that identifies the device. The first request runs Compute and keeps
 * its result in _id, so later calls in the run touch no file. Compute tries three sources in a
 * fixed order: the keyed hash of the machine id, the id kept in the data folder, then fresh random
 * bytes that it stores there. The first two give the same answer at each start as long as their
 * files stay the same.
 */
#include "engine/platform/MachineDeviceInfo.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <optional>
#include <random>

namespace wp {

namespace {

// Application key of the keyed hash; changing it changes every device identifier (and so makes
// every scrambled save file unreadable), so it stays fixed.
constexpr std::string_view AppKey = "wobblepop.device-id.v1";
constexpr std::string_view FallbackFile = "device-id";

// Each byte gives two digits, high half first, with leading zeros kept: 0x0f becomes "0f". Sixteen
// bytes thus give 32 characters.
std::string Hex(const unsigned char* bytes, size_t n)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

std::string Trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The first 128 bits of HMAC-SHA-256(key, message) in hex; nothing if the library cannot compute
// it (a crypto policy that forbids the digest).
std::optional<std::string> KeyedId(std::string_view key, std::string_view message)
{
    // HMAC writes its full digest here, 32 bytes for SHA-256, although only the first 16 are used.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
            message.size(), digest, &length)
        || length < 16)
        return std::nullopt;
    return Hex(digest, 16);
}

} // namespace

MachineDeviceInfo::MachineDeviceInfo(std::filesystem::path dataFolder, std::filesystem::path machineIdFile)
    : _dataFolder(std::move(dataFolder))
    , _machineIdFile(std::move(machineIdFile))
{
}

std::string MachineDeviceInfo::DeviceUniqueIdentifier()
{
    if (_id.empty())
        _id = Compute();
    return _id;
}

std::string MachineDeviceInfo::Compute() const
{
    // The text is trimmed before hashing, so a trailing newline in the file does not alter the
    // identifier. A blank file counts as no machine id.
    if (auto machineId = FileStore::Read(_machineIdFile)) {
        std::string id = Trimmed(*machineId);
        if (!id.empty()) {
            if (auto keyed = KeyedId(AppKey, id))
                return *keyed;
            Log::Error("The device identifier cannot be derived from the machine id (no HMAC-SHA-256); a kept random id is used");
        }
    }
    const auto fallback = _dataFolder / FallbackFile;
    // The stored id is returned as it stands, unhashed, since it was random to begin with.
    if (auto stored = FileStore::Read(fallback)) {
        std::string id = Trimmed(*stored);
        if (!id.empty())
            return id;
    }
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device rd;
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rd());
    }
    std::string id = Hex(bytes, sizeof bytes);
    if (auto kept = FileStore::WriteAtomically(fallback, id + "\n"); !kept)
        Log::Error("The device identifier could not be kept ({}); it changes with the next start", kept.error());
    return id;
}

} // namespace wp
