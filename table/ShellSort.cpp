#include "table/ShellSort.h"

#include "table/ItemTable.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace korslenta {

long double sortKey(const QString& text, QChar decimalSeparator) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;

    // Codes are mostly plain digits: up to 18 of them fit an integer and convert exactly, as
    // they would through the text form below.
    if (end > begin && end - begin <= 18) {
        std::int64_t whole = 0;
        qsizetype i = begin;
        for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
            whole = whole * 10 + (text[i].unicode() - u'0');
        if (i == end) return static_cast<long double>(whole);
    }

    // Rewrite the number in the C form that from_chars reads, checking the shape on the way.
    std::string ascii;
    ascii.reserve(end - begin);
    qsizetype i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') ascii.push_back('-');
        ++i;
    }
    bool digits = false;
    bool separator = false;
    for (; i < end; ++i) {
        const QChar ch = text[i];
        if (ch >= u'0' && ch <= u'9') {
            ascii.push_back(static_cast<char>(ch.unicode()));
            digits = true;
        } else if (ch == decimalSeparator && !separator) {
            ascii.push_back('.');
            separator = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;  // a lone sign or separator is no number
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            ascii.push_back(static_cast<char>(text[i++].unicode()));
        bool expDigits = false;
        for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            ascii.push_back(static_cast<char>(text[i].unicode()));
            expDigits = true;
        }
        if (!expDigits) return 0;
    }
    if (i != end) return 0;

    long double value = 0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || ptr != ascii.data() + ascii.size() || !std::isfinite(value)) return 0;
    return value;
}

QChar systemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

void sortRowsByNumber(ItemTable& table, int column, int firstRow, int lastRow) {
    sortRowsByNumber(table, column, firstRow, lastRow, systemDecimalSeparator());
}

void sortRowsByNumber(ItemTable& table, int column, int firstRow, int lastRow,
                      QChar decimalSeparator) {
    const int n = lastRow - firstRow;
    if (n < 1) return;

    // Each key is converted once and travels with its row; order[p] is the row now at position p.
    std::vector<long double> keys(n + 1);
    std::vector<int> order(n + 1);
    bool ordered = true;
    for (int p = 0; p <= n; ++p) {
        keys[p] = sortKey(table.textRef(column, firstRow + p), decimalSeparator);
        order[p] = firstRow + p;
        ordered = ordered && (p == 0 || !(keys[p - 1] > keys[p]));
    }
    // Rows already in order are never swapped at any gap (a swap needs a key above one after
    // it): nothing would move.
    if (ordered) return;

    for (int gap = std::max(n / 2, 1); gap > 0; gap /= 2) {
        for (int i = gap; i <= n; ++i) {
            for (int j = i - gap; j >= 0 && keys[j] > keys[j + gap]; j -= gap) {
                std::swap(keys[j], keys[j + gap]);
                std::swap(order[j], order[j + gap]);
            }
        }
    }
    table.reorderRows(firstRow, order);
}

}  // namespace korslenta
