#include "app/data/Base64.h"

#include <openssl/evp.h>

namespace {

// OpenSSL's block functions take int lengths; whole groups per call keep every call in range.
constexpr size_t EncodeChunk = 3 * 1024 * 1024;
constexpr size_t DecodeChunk = 4 * 1024 * 1024;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

} // namespace

std::string Base64::Encode(std::string_view bytes)
{
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    size_t written = 0;
    for (size_t i = 0; i < bytes.size(); i += EncodeChunk) {
        std::string_view part = bytes.substr(i, EncodeChunk);
        written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written), Bytes(part),
            static_cast<int>(part.size())));
    }
    out.resize(written);
    return out;
}

std::optional<std::string> Base64::Decode(std::string_view text)
{
    // EVP_DecodeBlock is lenient where stored records must not be: it trims blanks, line ends and
    // '-' at either end and reads '=' anywhere as zero bits. Those cases are refused here first.
    if (text.size() % 4 != 0 || text.find_first_of(" \t\r\n\f\v-") != std::string_view::npos)
        return std::nullopt;
    size_t firstPad = text.find('=');
    size_t pad = firstPad == std::string_view::npos ? 0 : text.size() - firstPad;
    if (pad > 2 || (pad > 0 && text.find_first_not_of('=', firstPad) != std::string_view::npos))
        return std::nullopt;

    std::string out(text.size() / 4 * 3, '\0');
    size_t written = 0;
    for (size_t i = 0; i < text.size(); i += DecodeChunk) {
        std::string_view part = text.substr(i, DecodeChunk);
        int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + written), Bytes(part), static_cast<int>(part.size()));
        if (n < 0)
            return std::nullopt;
        written += static_cast<size_t>(n);
    }
    // The block decoder writes the padded group in full; the padding stands for no bytes.
    out.resize(written - pad);
    return out;
}
