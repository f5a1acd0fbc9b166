#include "table/ShortTexts.h"

#include <algorithm>
#include <array>

namespace korslenta {

namespace {

// Every one-character text below 128 and every two-digit text, each ended by a NUL as a
// QString's own data is.
struct Table {
    std::array<std::array<char16_t, 2>, 128> one{};
    std::array<std::array<char16_t, 3>, 100> two{};

    constexpr Table() {
        for (int c = 0; c < 128; ++c) one[std::size_t(c)] = {char16_t(c), 0};
        for (int n = 0; n < 100; ++n)
            two[std::size_t(n)] = {char16_t(u'0' + n / 10), char16_t(u'0' + n % 10), 0};
    }
};

constexpr Table kTable;

bool isDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

QString over(const char16_t* data, qsizetype size) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(data), size);
}

// The shared text of `size` units, or a null text when there is none.
template <class Unit>
QString sharedText(const Unit* units, qsizetype size) {
    if (size == 1 && char16_t(units[0]) < 128)
        return over(kTable.one[char16_t(units[0])].data(), 1);
    if (size == 2 && isDigit(char16_t(units[0])) && isDigit(char16_t(units[1])))
        return over(kTable.two[std::size_t((units[0] - u'0') * 10 + (units[1] - u'0'))].data(), 2);
    return QString();
}

}  // namespace

QString ShortTexts::make(QStringView text) {
    QString shared = sharedText(text.utf16(), text.size());
    return shared.isNull() ? text.toString() : shared;
}

QString ShortTexts::make(const char* ascii, qsizetype size) {
    QString shared = sharedText(reinterpret_cast<const unsigned char*>(ascii), size);
    if (!shared.isNull()) return shared;
    QString text(size, Qt::Uninitialized);
    std::copy(ascii, ascii + size, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

}  // namespace korslenta
