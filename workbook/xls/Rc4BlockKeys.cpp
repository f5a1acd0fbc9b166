// The RC4 keys of an encrypted BIFF8 Workbook stream, from its FILEPASS record and a password.
#include "workbook/xls/Rc4BlockKeys.h"

#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "workbook/LittleEndian.h"

namespace korslenta {

namespace {

// FILEPASS starts with this type for RC4 in both of its forms; with any other type forPassword
// returns nothing.
constexpr std::uint16_t kRc4 = 0x0001;
// CALG_RC4 and CALG_SHA1, the Windows CryptoAPI's identifiers, as the encryption header stores
// them.
constexpr std::uint32_t kAlgorithmRc4 = 0x6801;
constexpr std::uint32_t kHashSha1 = 0x8004;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kVerifierBytes = 16;

const std::uint8_t* bytesOf(std::string_view s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// The password as its UTF-16LE bytes, without a terminator.
std::string utf16le(std::u16string_view password) {
    std::string bytes;
    // The low byte goes first whatever the host's byte order, because these bytes are hashed: u'A'
    // (0x0041) becomes 41 00.
    for (const char16_t c : password) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

// The form in which a block's number enters its hash: 258 (0x00000102) gives 02 01 00 00.
std::string littleEndian32(std::uint32_t value) {
    return {char(value & 0xFF), char(value >> 8 & 0xFF), char(value >> 16 & 0xFF),
            char(value >> 24)};
}

std::array<std::uint8_t, MD5_DIGEST_SIZE> md5(std::string_view data) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, data.size(), bytesOf(data));
    std::array<std::uint8_t, MD5_DIGEST_SIZE> digest;
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

std::array<std::uint8_t, SHA1_DIGEST_SIZE> sha1(std::string_view data) {
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, data.size(), bytesOf(data));
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest;
    sha1_digest(&context, digest.size(), digest.data());
    return digest;
}

template <std::size_t N>
std::string_view viewOf(const std::array<std::uint8_t, N>& bytes, std::size_t count = N) {
    return {reinterpret_cast<const char*>(bytes.data()), count};
}

std::optional<std::uint32_t> u32At(std::string_view s, std::size_t at) {
    const std::optional<std::uint64_t> value = littleEndianAt(s, at, 4);
    if (!value) return std::nullopt;
    return std::uint32_t(*value);
}

}  // namespace

std::optional<Rc4BlockKeys> Rc4BlockKeys::forPassword(std::string_view filePass,
                                                      std::u16string_view password) {
    const auto type = littleEndianAt(filePass, 0, 2);
    const auto major = littleEndianAt(filePass, 2, 2);
    const auto minor = littleEndianAt(filePass, 4, 2);
    if (!type || !major || !minor || *type != kRc4) return std::nullopt;
    const std::string secret = utf16le(password);
    if (*major == 1 && *minor == 1) {
        // The older RC4: salt, encrypted verifier, encrypted MD5 of the verifier.
        if (filePass.size() < 6 + kSaltBytes + 2 * kVerifierBytes) return std::nullopt;
        // The 54 bytes checked above are 6 of type and version, 16 of salt and two fields of 16,
        // so no substr in this branch runs out.
        const std::string_view salt = filePass.substr(6, kSaltBytes);
        const std::array<std::uint8_t, MD5_DIGEST_SIZE> first = md5(secret);
        std::string repeated;
        // Five bytes of the password's hash and the 16 of salt, 16 times over: 336 bytes go into
        // the second MD5. Another count or order yields keys that do not verify.
        for (int i = 0; i < 16; ++i) {
            repeated += viewOf(first, 5);
            repeated += salt;
        }
        Rc4BlockKeys keys(Kind::Md5, 16);
        const std::array<std::uint8_t, MD5_DIGEST_SIZE> second = md5(repeated);
        std::copy_n(second.begin(), 5, keys.base_.begin());
        // block() hashes baseBytes_ bytes of base_, so both must be set before verifies() calls
        // it.
        keys.baseBytes_ = 5;
        const std::size_t verifierAt = 6 + kSaltBytes;
        if (!keys.verifies(filePass.substr(verifierAt, kVerifierBytes),
                           filePass.substr(verifierAt + kVerifierBytes, kVerifierBytes)))
            return std::nullopt;
        return keys;
    }
    if (*major < 2 || *major > 4 || *minor != 2) return std::nullopt;
    // CryptoAPI's RC4: the encryption header, then the verifier with its SHA-1.
    const auto headerSize = u32At(filePass, 10);
    // The header's fixed fields take 32 bytes. The upper bound keeps the sum for the verifier's
    // position from wrapping; the fields there are checked as they are read.
    if (!headerSize || *headerSize < 32 || *headerSize > filePass.size()) return std::nullopt;
    // Before the header stand the type (2 bytes), the version (4), the flags (4) and the header's
    // own size (4).
    const std::size_t header = 14;
    const auto algorithm = u32At(filePass, header + 8);
    const auto hash = u32At(filePass, header + 12);
    const auto keyBits = u32At(filePass, header + 16);
    if (!algorithm || !hash || !keyBits) return std::nullopt;
    // A 0 names no algorithm and is taken as RC4 or SHA-1; the verifier then shows whether the
    // keys are right.
    if ((*algorithm != kAlgorithmRc4 && *algorithm != 0) || (*hash != kHashSha1 && *hash != 0))
        return std::nullopt;
    // A size of 0 stands for the smallest, 40 bits.
    const std::uint32_t bits = *keyBits == 0 ? 40 : *keyBits;
    // Whole bytes, 5 to 16 of them, so that the key fits Key::bytes and the SHA-1 digest it is cut
    // from.
    if (bits < 40 || bits > 128 || bits % 8 != 0) return std::nullopt;
    const std::size_t verifier = header + *headerSize;
    const auto saltSize = u32At(filePass, verifier);
    if (!saltSize || *saltSize != kSaltBytes) return std::nullopt;
    const std::size_t hashSizeAt = verifier + 4 + kSaltBytes + kVerifierBytes;
    const auto hashSize = u32At(filePass, hashSizeAt);
    // The size was read, so hashSizeAt + 4 lies within the data and the subtraction cannot wrap;
    // the order of these tests matters.
    if (!hashSize || *hashSize != SHA1_DIGEST_SIZE ||
        filePass.size() - hashSizeAt - 4 < SHA1_DIGEST_SIZE)
        return std::nullopt;
    Rc4BlockKeys keys(Kind::CryptoApi, bits / 8);
    std::string salted(filePass.substr(verifier + 4, kSaltBytes));
    salted += secret;
    const std::array<std::uint8_t, SHA1_DIGEST_SIZE> base = sha1(salted);
    std::copy(base.begin(), base.end(), keys.base_.begin());
    keys.baseBytes_ = base.size();
    if (!keys.verifies(filePass.substr(verifier + 4 + kSaltBytes, kVerifierBytes),
                       filePass.substr(hashSizeAt + 4, SHA1_DIGEST_SIZE)))
        return std::nullopt;
    return keys;
}

// Hashes the base with the block's number, so a block's key can be made without those before it.
// The MD5 form takes the whole 16-byte digest, CryptoAPI's the first keyBytes_ of 20.
Rc4BlockKeys::Key Rc4BlockKeys::block(std::uint32_t number) const {
    const std::string input = std::string(viewOf(base_, baseBytes_)) + littleEndian32(number);
    Key key;
    if (kind_ == Kind::Md5) {
        const std::array<std::uint8_t, MD5_DIGEST_SIZE> digest = md5(input);
        std::copy(digest.begin(), digest.end(), key.bytes.begin());
    } else {
        const std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest = sha1(input);
        std::copy_n(digest.begin(), keyBytes_, key.bytes.begin());
        // A 40-bit key goes to RC4 as 16 bytes, 5 from the digest and 11 left zero by Key's
        // initializer; a 56-bit one goes as 7. The length matters, since RC4's key setup depends
        // on it.
        key.size = keyBytes_ == 5 ? key.bytes.size() : keyBytes_;
    }
    return key;
}

bool Rc4BlockKeys::verifies(std::string_view verifier, std::string_view verifierHash) const {
    const Key key = block(0);
    arcfour_ctx cipher;
    arcfour_set_key(&cipher, key.size, key.bytes.data());
    std::string plain(verifier.size() + verifierHash.size(), '\0');
    // Verifier and hash are one run of the cipher: the hash takes the key stream from byte 16 on.
    // A cipher set up afresh for it would give other bytes.
    const std::string encrypted = std::string(verifier) + std::string(verifierHash);
    arcfour_crypt(&cipher, encrypted.size(), reinterpret_cast<std::uint8_t*>(plain.data()),
                  bytesOf(encrypted));
    const std::string_view decryptedVerifier = std::string_view(plain).substr(0, verifier.size());
    const std::string_view decryptedHash = std::string_view(plain).substr(verifier.size());
    if (kind_ == Kind::Md5) return viewOf(md5(decryptedVerifier)) == decryptedHash;
    return viewOf(sha1(decryptedVerifier)) == decryptedHash;
}

}  // namespace korslenta
