/*
 * Runs nettle's init, update and digest steps over the whole text and spells the raw digest as
 * hexadecimal digits; bytes for Base64 are encoded in one call. The functions share no state, so
 * concurrent calls do not affect one another.
 */
#include "emulator/Hashes.h"

#include <nettle/base16.h>
#include <nettle/base64.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <cstdint>

namespace korslenta::emulator {
namespace {

std::string hex(const std::uint8_t* digest, std::size_t size) {
    // Two digits per byte, so 32 for MD5 and 64 for SHA-256; nettle adds no terminator.
    std::string out(BASE16_ENCODE_LENGTH(size), '\0');
    base16_encode_update(out.data(), size, digest);
    return out;
}

const std::uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

}  // namespace

std::string md5Hex(std::string_view text) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, text.size(), bytesOf(text));
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    return hex(digest, sizeof digest);
}

std::string sha256Hex(std::string_view text) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, text.size(), bytesOf(text));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return hex(digest, sizeof digest);
}

std::string base64(std::string_view bytes) {
    // The length includes padding: 4 bytes become 8 characters, and empty input gives an empty
    // string.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), bytesOf(bytes));
    return out;
}

}  // namespace korslenta::emulator
