#include "cli/TextTable.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

#include "table/DelimitedText.h"
#include "table/ItemTable.h"

namespace korslenta::cli {

namespace {

constexpr int kColumns = ItemTable::kDefaultColCount;

const DelimitedTextRules kTsv{u'\t', u"\n", false, false};

QString joinRows(const ItemTable& table, int items, const DelimitedTextRules& rules) {
    // Sized first: a table of 15000 items is 120,000 fields.
    qsizetype size = 0;
    for (int row = 0; row <= items; ++row)
        for (int col = 0; col < kColumns; ++col) size += table.textRef(col, row).size() + 1;
    DelimitedTextWriter out(rules, size);
    for (int row = 0; row <= items; ++row) {
        for (int col = 0; col < kColumns; ++col) out.field(table.textRef(col, row));
        out.endLine();
    }
    return out.take();
}

}  // namespace

QString tableToTsv(const ItemTable& table, int items) {
    return joinRows(table, items, kTsv);
}

void writeTsv(std::FILE* out, const ItemTable& table, int items) {
    for (int row = 0; row <= items; ++row) {
        DelimitedTextWriter line(kTsv);
        for (int col = 0; col < kColumns; ++col) line.field(table.textRef(col, row));
        line.endLine();
        const QByteArray bytes = line.take().toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    }
    std::fflush(out);
}

QByteArray tableToCsv(const ItemTable& table, int items, QChar separator) {
    const DelimitedTextRules csv{separator, u"\n", false, true};
    return QByteArray("\xEF\xBB\xBF") + joinRows(table, items, csv).toUtf8();
}

WorkbookGrid tsvToGrid(const QString& text) {
    std::vector<QStringList> rows;
    forEachDelimitedField(text, kTsv, [&](qsizetype row, qsizetype, QStringView field) {
        if (size_t(row) >= rows.size()) rows.emplace_back();
        rows.back().append(field.toString());
    });
    // Empty lines at the end do not count.
    while (!rows.empty() && rows.back().size() == 1 && rows.back().front().isEmpty())
        rows.pop_back();
    if (rows.empty()) throw std::runtime_error("the text holds no line");

    int cols = 0;
    for (const QStringList& row : rows) cols = std::max(cols, static_cast<int>(row.size()));
    WorkbookGrid grid(static_cast<int>(rows.size()), cols);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid.at(r, c) = rows[r][c];
    return grid;
}

}  // namespace korslenta::cli
