#include "cli/TextTable.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

#include "cli/Texts.h"
#include "table/DelimitedText.h"
#include "table/ItemTable.h"

namespace korslenta::cli {

namespace {

constexpr int kColumns = ItemTable::kDefaultColCount;

// Quoted where a field needs it, so that what we write reads back as it was, here and in the
// workbook import, which reads tab-separated files with RFC 4180 quotes as spreadsheet programs
// write them.
const DelimitedTextRules kTsv{u'\t', u"\n", false, true};
// Hands the UTF-8 of the header line and the item lines to `put` about `block` bytes at a time.
template <class Put>
void forEachBlock(const ItemTable& table, int items, const DelimitedTextRules& rules,
                  qsizetype block, Put put) {
    DelimitedUtf8Writer text(rules, block);
    for (int row = 0; row <= items; ++row) {
        for (int col = 0; col < kColumns; ++col) text.field(table.textRef(col, row));
        text.endLine();
        if (text.size() >= block) {
            put(text.take());
            text = DelimitedUtf8Writer(rules, block);
        }
    }
    if (text.size() > 0) put(text.take());
}

// Written some hundred thousand bytes at a time: a table of long texts is never held whole a
// second time, nor each line made apart.
void writeBlocks(QIODevice& out, const ItemTable& table, int items,
                 const DelimitedTextRules& rules) {
    forEachBlock(table, items, rules, 128 * 1024,
                 [&out](const QByteArray& utf8) { out.write(utf8); });
}

}  // namespace

QByteArray tableToTsv(const ItemTable& table, int items) {
    // Sized first, to be made in one block: a table of 15000 items is 120,000 fields, mostly
    // numbers of a few digits, and its names take two bytes a letter. A table of longer texts
    // makes its block grow.
    qsizetype size = 0;
    for (int row = 0; row <= items; ++row) size += 2 * table.textRef(kNameColumn, row).size() + 48;
    QByteArray text;
    forEachBlock(table, items, kTsv, size + 64, [&text](QByteArray block) {
        if (text.isEmpty())
            text = std::move(block);
        else
            text += block;
    });
    return text;
}

void writeTsv(QIODevice& out, const ItemTable& table, int items) {
    writeBlocks(out, table, items, kTsv);
}

void writeCsv(QIODevice& out, const ItemTable& table, int items, QChar separator) {
    out.write("\xEF\xBB\xBF");
    writeBlocks(out, table, items, {separator, u"\n", false, true});
}

WorkbookGrid tsvToGrid(const QString& text) {
    std::vector<QStringList> rows;
    try {
        forEachDelimitedField(text, kTsv, [&](qsizetype row, qsizetype, QStringView field) {
            if (size_t(row) >= rows.size()) rows.emplace_back();
            rows.back().append(field.toString());
        });
    } catch (const DelimitedTextError& error) {
        throw std::runtime_error(error.what());
    }
    // Empty lines at the end do not count.
    while (!rows.empty() && rows.back().size() == 1 && rows.back().front().isEmpty())
        rows.pop_back();
    if (rows.empty()) throw std::runtime_error(text::kTextWithoutLines);

    int cols = 0;
    for (const QStringList& row : rows) cols = std::max(cols, static_cast<int>(row.size()));
    WorkbookGrid grid(static_cast<int>(rows.size()), cols);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid.at(r, c) = rows[r][c];
    return grid;
}

}  // namespace korslenta::cli
