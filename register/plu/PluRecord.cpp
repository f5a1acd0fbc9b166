#include "register/plu/PluRecord.h"

#include "table/ItemTable.h"

namespace korslenta {

QString applyCommaRule(const QString& text) {
    QString out = text;
    if (const qsizetype comma = out.indexOf(u','); comma >= 0) out[comma] = u'.';
    return out;
}

QString recordText(const ItemTable& table, int row) {
    QString r;
    r.reserve(96);
    r += u"{\"Code\":";
    r += table.textRef(0, row);
    r += u",\"Name\":\"";
    r += table.textRef(1, row);
    r += u"\",\"Price\":";
    r += applyCommaRule(table.text(2, row));
    r += u",\"Dep\":";
    r += table.textRef(3, row);
    r += u",\"Grp\":";
    r += table.textRef(4, row);
    r += u",\"Tax\":";
    r += table.textRef(5, row);
    r += u",\"Qty\":";
    r += applyCommaRule(table.text(6, row));
    r += u",\"Flg\":";
    r += table.textRef(7, row);
    r += u"},";
    return r;
}

QStringList memberValues(QStringView text, const ValuePattern& pattern) {
    QStringList values;
    values.reserve(text.size() / 64);  // a record is some 100 characters long
    qsizetype from = 0;
    for (;;) {
        // The leftmost key with a terminator after it starts the next match; when the first key
        // found has no terminator after it, no later key has one either.
        const qsizetype key = text.indexOf(pattern.key, from);
        if (key < 0) break;
        const qsizetype valueStart = key + pattern.key.size();
        const qsizetype end = text.indexOf(pattern.terminator, valueStart);
        if (end < 0) break;
        values << text.mid(valueStart, end - valueStart).toString();
        from = end + pattern.terminator.size();
    }
    return values;
}

namespace {

// The column whose member key starts with a double quote and this letter; -1 for none.
int columnOfKeyLetter(QChar letter) {
    switch (letter.unicode()) {
        case u'C':
            return 0;
        case u'N':
            return 1;
        case u'P':
            return 2;
        case u'D':
            return 3;
        case u'G':
            return 4;
        case u'T':
            return 5;
        case u'Q':
            return 6;
        case u'F':
            return 7;
    }
    return -1;
}

}  // namespace

std::array<QStringList, 8> allMemberValues(QStringView text) {
    std::array<QStringList, 8> values;
    for (QStringList& column : values) column.reserve(text.size() / 128);
    // Where each pattern's next key may start, as in memberValues; -1 once its terminator ran out.
    std::array<qsizetype, 8> from{};
    int searching = 8;
    for (qsizetype at = text.indexOf(u'"'); at >= 0 && at + 1 < text.size() && searching > 0;
         at = text.indexOf(u'"', at + 1)) {
        const int col = columnOfKeyLetter(text[at + 1]);
        if (col < 0 || from[col] < 0 || at < from[col]) continue;
        const ValuePattern& pattern = kMemberPatterns[col];
        if (!text.sliced(at).startsWith(pattern.key)) continue;
        // The leftmost key at or after `from`: quotes are visited in order.
        const qsizetype valueStart = at + pattern.key.size();
        const qsizetype end = text.indexOf(pattern.terminator, valueStart);
        if (end < 0) {
            from[col] = -1;
            --searching;
            continue;
        }
        values[col] << text.sliced(valueStart, end - valueStart).toString();
        from[col] = end + pattern.terminator.size();
    }
    return values;
}

}  // namespace korslenta
