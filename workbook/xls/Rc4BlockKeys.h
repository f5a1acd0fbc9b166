// The RC4 keys of an encrypted BIFF8 Workbook stream, from its FILEPASS record and a password.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korslenta {

// The password Excel encrypts a workbook with when it asks the user for none (a workbook whose
// structure alone is protected); Excel opens such a book without asking.
inline constexpr std::u16string_view kExcelDefaultPassword = u"VelvetSweatshop";

// The keys of the two RC4 encryptions of an .xls: the older one (MD5) and CryptoAPI's (SHA-1).
// Either one takes a new 128-bit key for every block of 1024 bytes of the stream, made from the
// password, the salt and the block's number.
class Rc4BlockKeys {
public:
    struct Key {
        std::array<std::uint8_t, 16> bytes{};
        std::size_t size = 16;
    };

    // The keys that FILEPASS's data (the record's data from its encryption type on) describes
    // for `password`, after the password has been checked against the record's verifier;
    // nothing when the password does not verify or the record is of another kind (XOR
    // obfuscation, another cipher or hash, a field cut short).
    static std::optional<Rc4BlockKeys> forPassword(std::string_view filePass,
                                                   std::u16string_view password);

    Key block(std::uint32_t number) const;

private:
    enum class Kind { Md5, CryptoApi };
    Rc4BlockKeys(Kind kind, std::size_t keyBytes) : kind_(kind), keyBytes_(keyBytes) {}

    // Whether the verifier and its hash that the record holds, decrypted with block 0's key,
    // match.
    bool verifies(std::string_view verifier, std::string_view verifierHash) const;

    Kind kind_;
    // The bytes of the key that come from the hash. A 40-bit key of CryptoAPI's is 128 bits,
    // the 88 after its 40 zero.
    std::size_t keyBytes_;
    // The hash every block's key starts from: the first 5 bytes of the second MD5 of the older
    // encryption, the SHA-1 of salt and password of CryptoAPI's.
    std::array<std::uint8_t, 20> base_{};
    std::size_t baseBytes_ = 0;
};

}  // namespace korslenta
