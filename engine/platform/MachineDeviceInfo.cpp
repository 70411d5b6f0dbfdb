#include "engine/platform/MachineDeviceInfo.h"

#include "engine/core/Log.h"
#include "engine/platform/FileStore.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <random>

namespace wp {

namespace {

// Application key of the keyed hash; changing it changes every device identifier (and so makes
// every scrambled save file unreadable), so it stays fixed.
constexpr std::string_view AppKey = "wobblepop.device-id.v1";
constexpr std::string_view FallbackFile = "device-id";

class Sha256 {
public:
    void Update(std::string_view data)
    {
        for (unsigned char c : data) {
            _block[_used++] = c;
            if (_used == 64) {
                Compress();
                _used = 0;
            }
        }
        _length += data.size();
    }

    std::array<uint8_t, 32> Finish()
    {
        uint64_t bits = _length * 8;
        Update(std::string_view("\x80", 1));
        while (_used != 56)
            Update(std::string_view("\0", 1));
        for (int i = 7; i >= 0; --i) {
            char b = static_cast<char>((bits >> (i * 8)) & 0xff);
            Update(std::string_view(&b, 1));
        }
        std::array<uint8_t, 32> out {};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                out[i * 4 + j] = static_cast<uint8_t>(_h[i] >> (24 - j * 8));
        return out;
    }

private:
    static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void Compress()
    {
        static constexpr uint32_t K[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
        };
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(_block[i * 4]) << 24 | uint32_t(_block[i * 4 + 1]) << 16
                | uint32_t(_block[i * 4 + 2]) << 8 | uint32_t(_block[i * 4 + 3]);
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = _h[0], b = _h[1], c = _h[2], d = _h[3], e = _h[4], f = _h[5], g = _h[6], h = _h[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
            uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        _h[0] += a;
        _h[1] += b;
        _h[2] += c;
        _h[3] += d;
        _h[4] += e;
        _h[5] += f;
        _h[6] += g;
        _h[7] += h;
    }

    uint32_t _h[8] { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
    uint8_t _block[64] {};
    size_t _used { 0 };
    uint64_t _length { 0 };
};

std::array<uint8_t, 32> HmacSha256(std::string_view key, std::string_view message)
{
    std::string k(key);
    if (k.size() > 64) {
        Sha256 s;
        s.Update(k);
        auto d = s.Finish();
        k.assign(d.begin(), d.end());
    }
    k.resize(64, '\0');
    std::string inner(64, '\0'), outer(64, '\0');
    for (size_t i = 0; i < 64; ++i) {
        inner[i] = static_cast<char>(k[i] ^ 0x36);
        outer[i] = static_cast<char>(k[i] ^ 0x5c);
    }
    Sha256 in;
    in.Update(inner);
    in.Update(message);
    auto innerDigest = in.Finish();
    Sha256 out;
    out.Update(outer);
    out.Update(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
    return out.Finish();
}

std::string Hex(const uint8_t* bytes, size_t n)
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
    if (auto machineId = FileStore::Read(_machineIdFile)) {
        std::string id = Trimmed(*machineId);
        if (!id.empty()) {
            auto digest = HmacSha256(AppKey, id);
            return Hex(digest.data(), 16);
        }
    }
    const auto fallback = _dataFolder / FallbackFile;
    if (auto stored = FileStore::Read(fallback)) {
        std::string id = Trimmed(*stored);
        if (!id.empty())
            return id;
    }
    std::random_device rd;
    uint8_t bytes[16];
    for (auto& b : bytes)
        b = static_cast<uint8_t>(rd());
    std::string id = Hex(bytes, sizeof bytes);
    std::string error;
    if (!FileStore::WriteAtomically(fallback, id + "\n", &error))
        Log::Error("The device identifier could not be kept ({}); it changes with the next start", error);
    return id;
}

} // namespace wp
