// Decrypts the Workbook stream of an .xls encrypted with Excel's default password.
#include "workbook/xls/EncryptedWorkbookStream.h"

#include <nettle/arcfour.h>

#include <array>
#include <optional>
#include <string_view>

#include "workbook/LittleEndian.h"
#include "workbook/WorkbookError.h"
#include "workbook/xls/BiffRecords.h"
namespace korslenta {

namespace {

using namespace biff;

// Each block of the stream has a key of its own.
constexpr std::size_t kBlockBytes = 1024;

// The records whose data is never encrypted: what a reader needs before it has a key (BOF,
// FILEPASS, INTERFACEHDR) and what another program reads of a book that is open elsewhere
// (UsrExcl, FileLock, RRDInfo, RRDHead).
bool staysClear(std::uint16_t type) {
    switch (type) {
        case kBof:
        case kFilePass:
        case kInterfaceHeader:
        case kUserExclusive:
        case kFileLock:
        case kRevisionInfo:
        case kRevisionHeader:
            return true;
        default:
            return false;
    }
}

// The RC4 key stream over the whole Workbook stream, by stream position: the bytes left in the
// clear (record headers among them) use up their key stream all the same.
class Keystream {
public:
    explicit Keystream(const Rc4BlockKeys& keys) : keys_(keys) {}

    void decrypt(std::string& stream, std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            const std::uint32_t block = std::uint32_t(at / kBlockBytes);
            if (block != block_) load(block);
            stream[at] = char(std::uint8_t(stream[at]) ^ bytes_[at % kBlockBytes]);
        }
    }

private:
    void load(std::uint32_t block) {
        const Rc4BlockKeys::Key key = keys_.block(block);
        arcfour_ctx cipher;
        arcfour_set_key(&cipher, key.size, key.bytes.data());
        bytes_.fill(0);
        arcfour_crypt(&cipher, bytes_.size(), bytes_.data(), bytes_.data());
        block_ = block;
    }

    const Rc4BlockKeys& keys_;
    std::optional<std::uint32_t> block_;
    std::array<std::uint8_t, kBlockBytes> bytes_{};
};

struct RecordHeader {
    std::uint16_t type;
    std::size_t length;
};

// The header of the record at `at`, when the whole record lies in the stream.
std::optional<RecordHeader> recordAt(std::string_view stream, std::size_t at) {
    const auto type = littleEndianAt(stream, at, 2);
    const auto length = littleEndianAt(stream, at + 2, 2);
    if (!type || !length || stream.size() - at - 4 < *length) return std::nullopt;
    return RecordHeader{std::uint16_t(*type), std::size_t(*length)};
}

}  // namespace

void decryptWorkbookStream(std::string& stream, std::u16string_view password) {
    // FILEPASS stands among the globals' first records, before any that is encrypted.
    std::size_t at = 0;
    std::optional<RecordHeader> record;
    while ((record = recordAt(stream, at)) && record->type != kFilePass && record->type != kEof)
        at += 4 + record->length;
    if (!record || record->type != kFilePass) return;
    const std::optional<Rc4BlockKeys> keys = Rc4BlockKeys::forPassword(
        std::string_view(stream).substr(at + 4, record->length), password);
    if (!keys) throw WorkbookError::notAWorkbook(QStringLiteral("книга защищена паролем"));
    Keystream keystream(*keys);
    at += 4 + record->length;
    // A record cut short is left as it is, for the record reader to name.
    while ((record = recordAt(stream, at))) {
        const std::size_t data = at + 4;
        std::size_t clear = 0;
        if (staysClear(record->type)) clear = record->length;
        // Its sheet's stream position, which a reader follows before it decrypts anything.
        if (record->type == kBoundSheet) clear = std::min<std::size_t>(4, record->length);
        keystream.decrypt(stream, data + clear, data + record->length);
        at = data + record->length;
    }
}

}  // namespace korslenta
