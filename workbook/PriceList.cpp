/*
 * Turns a worksheet with its own column order into a grid of the table's fixed columns, and words
 * the report lines about it. readPriceList takes a mapping from the options, from a header row it
 * finds or by position, then copies the rows that have a code through cellText, with constant fill
 * values for columns the sheet lacks. With no mapping it hands the sheet through unchanged. The
 * headers, fills and skipped rows kept in PriceList are what mappingLine and skippedRowsLine
 * print.
 */
#include "workbook/PriceList.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

#include "table/ItemTable.h"
#include "table/NumberText.h"
#include "workbook/CellReference.h"

namespace korslenta {

namespace {

// Row numbers named in the line about rows left out; the count says how many there are.
constexpr size_t kSkippedRowsNamed = 10;

QString header(int column) {
    return QString::fromUtf16(kColumnHeaders[column]);
}

// The mapping of a sheet read by position: each of its first eight columns in its own place.
ColumnMapping positionalMapping(const WorkbookGrid& sheet) {
    ColumnMapping mapping;
    for (int col = 0; col < std::min(sheet.cols, kColumnCount); ++col)
        mapping.source[size_t(col)] = col;
    return mapping;
}

QString oneLine(const QString& text) {
    return text.simplified();
}

// Names only have their whitespace evened out, so a name made of digits stays as written; in other
// columns a text that jsonNumberText accepts is replaced by what it returns, and the rest is just
// trimmed.
QString cellText(int column, const QString& text) {
    if (column == kNameColumn) return oneLine(text);
    const QString trimmed = text.trimmed();
    return jsonNumberText(trimmed).value_or(trimmed);
}

}  // namespace

// Empty both when no header row is found and when the one found has the register layout, so
// readPriceList treats the two alike.
std::optional<ColumnMapping> listMapping(const WorkbookGrid& sheet) {
    std::optional<ColumnMapping> found = findHeaderRow(sheet);
    if (found && isRegisterLayout(*found)) return std::nullopt;
    return found;
}

bool PriceListOptions::anyFill() const {
    return std::any_of(fill.begin(), fill.end(),
                       [](const auto& value) { return value.has_value(); });
}

PriceList readPriceList(WorkbookGrid sheet, const PriceListOptions& options) {
    PriceList list;
    if (options.columns) {
        list.mapping = *options.columns;
        list.mapping.headerRow = headerRowFor(sheet, list.mapping);
    } else if (const std::optional<ColumnMapping> found = listMapping(sheet)) {
        list.mapping = *found;
    } else if (options.anyFill()) {
        list.mapping = positionalMapping(sheet);
    } else {
        list.items = std::move(sheet);
        return list;
    }
    list.mapped = true;
    const ColumnMapping& mapping = list.mapping;
    // A column the mapping lacks, or one beyond the sheet's width, reads as an empty text. The
    // empty string is static because the lambda returns a reference.
    auto at = [&](int row, int column) -> const QString& {
        static const QString empty;
        const int col = mapping.source[size_t(column)];
        return col >= 0 && col < sheet.cols && row < sheet.rows ? sheet.at(row, col) : empty;
    };
    for (int column = 0; column < kColumnCount; ++column) {
        list.headers[size_t(column)] = at(mapping.headerRow, column).simplified();
        const std::optional<QString>& fill = options.fill[size_t(column)];
        if (!fill) continue;
        if (mapping.has(column))
            throw std::invalid_argument(
                QStringLiteral("значение для столбца «%1» не нужно: он есть в файле (%2)")
                    .arg(header(column), columnName(mapping.source[size_t(column)] + 1))
                    .toStdString());
        // Normalised once here, so the loop over the items copies it as it stands.
        list.fill[size_t(column)] = cellText(column, *fill);
    }

    std::vector<int> itemRows;
    for (int row = mapping.headerRow + 1; row < sheet.rows; ++row) {
        // Skipped rows are recorded as numbered from 1, the way a spreadsheet shows them: index 4
        // is kept as 5.
        if (at(row, kCodeColumn).trimmed().isEmpty())
            list.skippedRows.push_back(row + 1);
        else
            itemRows.push_back(row);
    }
    // One row more for the headers, so item i lands in row i + 1. With no coded row the grid is
    // the header row alone, which fillTableFromGrid refuses.
    WorkbookGrid items(int(itemRows.size()) + 1, kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) items.at(0, column) = header(column);
    for (size_t i = 0; i < itemRows.size(); ++i)
        for (int column = 0; column < kColumnCount; ++column) {
            const std::optional<QString>& fill = list.fill[size_t(column)];
            items.at(int(i) + 1, column) = fill ? *fill : cellText(column, at(itemRows[i], column));
        }
    list.items = std::move(items);
    return list;
}

QString mappingLine(const PriceList& list) {
    QStringList found, missing;
    for (int column = 0; column < kColumnCount; ++column) {
        const int col = list.mapping.source[size_t(column)];
        if (col >= 0) {
            found << QStringLiteral("%1 ← «%2» (%3)")
                         .arg(header(column), list.headers[size_t(column)], columnName(col + 1));
        } else if (const std::optional<QString>& fill = list.fill[size_t(column)]) {
            missing << header(column) + QStringLiteral(" = ") + *fill;
        } else {
            missing << header(column);
        }
    }
    QString line = QStringLiteral("столбцы: ") + found.join(QStringLiteral(", "));
    if (!missing.isEmpty()) line += QStringLiteral("; нет в файле: ") + missing.join(u", ");
    return line;
}

QString skippedRowsLine(const PriceList& list) {
    const std::vector<int>& rows = list.skippedRows;
    if (rows.empty()) return {};
    QStringList named;
    for (size_t i = 0; i < std::min(rows.size(), kSkippedRowsNamed); ++i)
        named << QString::number(rows[i]);
    // With 12 rows skipped the line gives the count 12, the first ten numbers and then an
    // ellipsis.
    if (rows.size() > kSkippedRowsNamed) named << QStringLiteral("…");
    return QStringLiteral("пропущено строк без кода: %1 (%2 %3)")
        .arg(rows.size())
        .arg(rows.size() == 1 ? QStringLiteral("строка") : QStringLiteral("строки"),
             named.join(QStringLiteral(", ")));
}

}  // namespace korslenta
