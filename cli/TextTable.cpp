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
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

DelimitedTextRules csvRules(QChar separator) {
    return {separator, u"\n", false, true};
}

// Hands the header line and the item lines to `put` as UTF-8, some hundred thousand characters at
// a time: a table of long texts is never held whole a second time, nor each line made apart.
template <class Put>
void forEachBlock(const ItemTable& table, int items, const DelimitedTextRules& rules, Put put) {
    constexpr qsizetype kBlock = 128 * 1024;
    DelimitedTextWriter block(rules, kBlock);
    for (int row = 0; row <= items; ++row) {
        for (int col = 0; col < kColumns; ++col) block.field(table.textRef(col, row));
        block.endLine();
        if (block.size() >= kBlock) {
            put(block.take().toUtf8());
            block = DelimitedTextWriter(rules, kBlock);
        }
    }
    if (block.size() > 0) put(block.take().toUtf8());
}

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
    forEachBlock(table, items, kTsv, [out](const QByteArray& bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    });
    std::fflush(out);
}

void writeTsv(QIODevice& out, const ItemTable& table, int items) {
    forEachBlock(table, items, kTsv, [&out](const QByteArray& bytes) { out.write(bytes); });
}

QByteArray tableToCsv(const ItemTable& table, int items, QChar separator) {
    return kUtf8Mark + joinRows(table, items, csvRules(separator)).toUtf8();
}

void writeCsv(QIODevice& out, const ItemTable& table, int items, QChar separator) {
    out.write(kUtf8Mark);
    forEachBlock(table, items, csvRules(separator),
                 [&out](const QByteArray& bytes) { out.write(bytes); });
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
