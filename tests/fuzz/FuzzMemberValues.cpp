// The value patterns over whatever a register (or something posing as one) answers.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "register/plu/PluRecord.h"
#include "register/plu/WriteSummary.h"

using namespace korslenta;

namespace {

void checkAll(const QString& text) {
    qsizetype taken = 0;
    const std::array<QStringList, 8> all = allMemberValues(text);
    for (std::size_t col = 0; col < all.size(); ++col) {
        const QStringList values = memberValues(text, kMemberPatterns[col]);
        // The one walk over the text finds exactly what each pattern finds on its own.
        if (values != all[col]) __builtin_trap();
        for (const QString& value : values) {
            // A value is a piece of the answer between a key and its terminator.
            if (value.size() > text.size()) __builtin_trap();
            taken += value.size();
        }
    }
    (void)taken;
    memberValues(text, kErrorPattern);
    writeSummary({text}, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Answers arrive one character per byte; decoded text may hold any UTF-16 unit.
    checkAll(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
    checkAll(QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)));
    return 0;
}
