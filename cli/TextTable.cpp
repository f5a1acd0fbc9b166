#include "cli/TextTable.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

#include "table/ItemTable.h"

namespace korslenta::cli {

namespace {

constexpr int kColumns = ItemTable::kDefaultColCount;

QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

template <typename Field>
QString joinRows(const ItemTable& table, int items, QChar separator, Field field) {
    QString out;
    for (int row = 0; row <= items; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            if (col) out += separator;
            out += field(table.textRef(col, row));
        }
        out += u'\n';
    }
    return out;
}

}  // namespace

QString tableToTsv(const ItemTable& table, int items) {
    // Sized first, then filled in place: a table of 15000 items is 120,000 fields.
    qsizetype size = 0;
    for (int row = 0; row <= items; ++row)
        for (int col = 0; col < kColumns; ++col) size += table.textRef(col, row).size() + 1;
    QString out(size, Qt::Uninitialized);
    QChar* at = out.data();
    for (int row = 0; row <= items; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const QString& text = table.textRef(col, row);
            at = std::copy(text.cbegin(), text.cend(), at);
            *at++ = col + 1 < kColumns ? u'\t' : u'\n';
        }
    return out;
}

QByteArray tableToCsv(const ItemTable& table, int items) {
    return QByteArray("\xEF\xBB\xBF") + joinRows(table, items, u',', csvField).toUtf8();
}

WorkbookGrid tsvToGrid(const QString& text) {
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && (lines.back().isEmpty() || lines.back() == u"\r"))
        lines.removeLast();
    if (lines.isEmpty()) throw std::runtime_error("the text holds no line");

    std::vector<QStringList> rows;
    rows.reserve(lines.size());
    int cols = 0;
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        rows.push_back(line.split(u'\t'));
        cols = std::max(cols, static_cast<int>(rows.back().size()));
    }
    WorkbookGrid grid(static_cast<int>(rows.size()), cols);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid.at(r, c) = rows[r][c];
    return grid;
}

}  // namespace korslenta::cli
