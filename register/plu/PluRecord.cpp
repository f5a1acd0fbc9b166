#include "register/plu/PluRecord.h"

#include "table/ItemTable.h"
#include "table/NumberText.h"
#include "table/ShortTexts.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace korslenta {

QString applyCommaRule(const QString& text) {
    QString out = text;
    if (const qsizetype comma = out.indexOf(u','); comma >= 0) out[comma] = u'.';
    return out;
}

namespace {

// The members of a record in column order; every one but Name is a number.
constexpr std::string_view kMemberNames[kColumnCount] = {"Code", "Name", "Price", "Dep",
                                                         "Grp",  "Tax",  "Qty",   "Flg"};
// The column headers the messages name a cell by.
const QString kColumnNames[kColumnCount] = {QStringLiteral("код"),    QStringLiteral("название"),
                                            QStringLiteral("цена"),   QStringLiteral("отдел"),
                                            QStringLiteral("группа"), QStringLiteral("налог"),
                                            QStringLiteral("кол-во"), QStringLiteral("признак")};

}  // namespace

QString notANumberText(const NotANumber& cell) {
    return QStringLiteral("строка %1, %2 «%3»: не число")
        .arg(cell.row)
        .arg(kColumnNames[cell.column], cell.text);
}

QList<NotANumber> cellsNotNumbers(const ItemTable& table, int rows) {
    QList<NotANumber> cells;
    for (int row = 1; row <= rows; ++row)
        for (int col = 0; col < kColumnCount; ++col)
            if (col != kNameColumn && !jsonNumberText(table.textRef(col, row)))
                cells.append({row, col, table.text(col, row)});
    return cells;
}

QStringList listedCells(const QList<NotANumber>& cells) {
    QStringList lines;
    for (qsizetype i = 0; i < cells.size() && i < kListedCells; ++i)
        lines << notANumberText(cells[i]);
    if (cells.size() > kListedCells)
        lines << QStringLiteral("и ещё %1").arg(cells.size() - kListedCells);
    return lines;
}

QString sentCode(QStringView cell) {
    return jsonNumberText(cell).value_or(cell.toString());
}

void writeRecord(JsonWriter& writer, const ItemTable& table, int row) {
    writer.beginObject();
    for (int col = 0; col < kColumnCount; ++col) {
        writer.key(kMemberNames[col]);
        const QString& cell = table.textRef(col, row);
        if (col == kNameColumn) {
            writer.string(cell);
            continue;
        }
        const std::optional<QString> number = jsonNumberText(cell);
        if (!number) throw std::invalid_argument(notANumberText({row, col, cell}).toStdString());
        writer.number(*number);
    }
    writer.endObject();
}

void RecordArray::append(const ItemTable& table, int row) {
    if (count_++ == 0) writer_.beginArray();
    writeRecord(writer_, table, row);
}

QByteArray RecordArray::close() {
    if (count_ == 0) return QByteArrayLiteral("[]");
    writer_.endArray();
    count_ = 0;
    return writer_.take();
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

// Whether `text` holds `part` at `at` (which must leave room for it); an inline loop, as the
// parts are a few units long.
bool holdsAt(QStringView text, qsizetype at, QStringView part) {
    return std::equal(part.begin(), part.end(), text.begin() + at);
}

// Where `unit` next stands in `text` at or after `from`, or -1. A plain loop: in an answer the
// units looked for are a few characters apart, too close for a library search to pay its way.
qsizetype indexOfUnit(QStringView text, char16_t unit, qsizetype from) {
    const QChar* const begin = text.data();
    const QChar* const end = begin + text.size();
    for (const QChar* p = begin + from; p < end; ++p)
        if (p->unicode() == unit) return p - begin;
    return -1;
}

// Where `needle` (one or two units, as the terminators are) next starts in `text` at or after
// `from`, or -1.
qsizetype indexOfShort(QStringView text, QStringView needle, qsizetype from) {
    const char16_t first = needle.front().unicode();
    const qsizetype rest = needle.size() - 1;
    for (qsizetype at = indexOfUnit(text, first, from); at >= 0;
         at = indexOfUnit(text, first, at + 1)) {
        if (at + rest >= text.size()) return -1;
        if (holdsAt(text, at + 1, needle.sliced(1))) return at;
    }
    return -1;
}

}  // namespace

void forEachMemberValue(QStringView text,
                        const std::function<void(int column, QString&& value)>& take) {
    ShortTexts shortValues;
    // Where each pattern's next key may start, as in memberValues; -1 once its terminator ran out.
    std::array<qsizetype, kColumnCount> from{};
    int searching = kColumnCount;
    for (qsizetype at = indexOfUnit(text, u'"', 0);
         at >= 0 && at + 1 < text.size() && searching > 0; at = indexOfUnit(text, u'"', at + 1)) {
        const int col = columnOfKeyLetter(text[at + 1]);
        if (col < 0 || from[col] < 0 || at < from[col]) continue;
        const ValuePattern& pattern = kMemberPatterns[col];
        // The quote and the letter are known; the rest of the key must follow.
        if (at + pattern.key.size() > text.size() || !holdsAt(text, at + 2, pattern.key.sliced(2)))
            continue;
        // The leftmost key at or after `from`: quotes are visited in order.
        const qsizetype valueStart = at + pattern.key.size();
        const qsizetype end = indexOfShort(text, pattern.terminator, valueStart);
        if (end < 0) {
            from[col] = -1;
            --searching;
            continue;
        }
        take(col, shortValues.make(text.sliced(valueStart, end - valueStart)));
        from[col] = end + pattern.terminator.size();
    }
}

MemberColumns allMemberValues(QStringView text) {
    MemberColumns values;
    for (QStringList& column : values) column.reserve(text.size() / 128);
    forEachMemberValue(text, [&values](int column, QString&& value) {
        values[std::size_t(column)] << std::move(value);
    });
    return values;
}

}  // namespace korslenta
