/*
 * Works out which sheet column feeds each item table column and which sheet row holds the headers.
 * A mapping comes either from the sheet itself, through findHeaderRow, or from a typed list,
 * through parseColumnList. A typed list says nothing of the header row, so headerRowFor looks for
 * it in the sheet afterwards. Sheet columns are counted from 0 inside a mapping and become letters
 * only in the text form.
 */
#include "workbook/ColumnMapping.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

#include "table/ItemTable.h"
#include "workbook/CellReference.h"
#include "workbook/ColumnNames.h"

namespace korslenta {

namespace {

ColumnMapping mappingOfRow(const WorkbookGrid& sheet, int row) {
    ColumnMapping mapping;
    mapping.headerRow = row;
    for (int col = 0; col < sheet.cols; ++col) {
        const std::optional<int> column = registerColumnNamed(sheet.at(row, col));
        // The first match is kept: with price headers in C and E, the price comes from C.
        if (column && !mapping.has(*column)) mapping.source[size_t(*column)] = col;
    }
    return mapping;
}

std::invalid_argument badList(const QString& reason) {
    return std::invalid_argument(reason.toStdString());
}

// Sheet column letters ("B", "ab") from 0.
std::optional<int> columnOfLetters(QStringView letters) {
    // The check has to precede the parse, which alone would take "B2" as the cell B21 and also
    // accept "$B".
    const bool onlyLetters =
        !letters.isEmpty() && std::all_of(letters.begin(), letters.end(), [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        });
    // A row number is added to make a full cell name: "B" is parsed as "B1" and gives column 1.
    // Letters past the sheet's last column give nothing.
    const std::optional<CellAddress> cell =
        onlyLetters ? parseCellAddress(letters.toString() + u'1') : std::nullopt;
    if (!cell) return std::nullopt;
    return cell->col;
}

}  // namespace

std::optional<ColumnMapping> findHeaderRow(const WorkbookGrid& sheet) {
    for (int row = 0; row < std::min(sheet.rows, kHeaderSearchRows); ++row) {
        const ColumnMapping mapping = mappingOfRow(sheet, row);
        if (mapping.has(kCodeColumn) && mapping.has(kNameColumn) && mapping.has(kPriceColumn))
            return mapping;
    }
    return std::nullopt;
}

bool isRegisterLayout(const ColumnMapping& mapping) {
    return mapping.headerRow == 0 && mapping.source[kCodeColumn] == kCodeColumn &&
           mapping.source[kNameColumn] == kNameColumn &&
           mapping.source[kPriceColumn] == kPriceColumn;
}

std::optional<int> registerColumnByHeader(QStringView header) {
    // Only the given header is folded, so the entries of kColumnHeaders must already be in folded
    // form to match. Unlike registerColumnNamed, this takes no synonyms.
    const QString folded = header.trimmed().toString().toCaseFolded();
    for (int column = 0; column < kColumnCount; ++column)
        if (folded == QStringView(kColumnHeaders[column])) return column;
    return std::nullopt;
}

std::optional<ColumnValue> parseColumnValue(QStringView text) {
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0) return std::nullopt;
    const std::optional<int> column = registerColumnByHeader(text.left(equals));
    if (!column) return std::nullopt;
    return ColumnValue{*column, text.mid(equals + 1).trimmed().toString()};
}

ColumnMapping parseColumnList(QStringView text) {
    ColumnMapping mapping;
    // Empty parts are skipped, so a trailing or doubled comma does no harm.
    for (QStringView pair : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            throw badList(
                QStringLiteral("«%1»: нужно СТОЛБЕЦ=БУКВА, например код=B").arg(pair.trimmed()));
        const QStringView name = pair.left(equals).trimmed();
        const QStringView letters = pair.mid(equals + 1).trimmed();
        const std::optional<int> column = registerColumnByHeader(name);
        if (!column)
            throw badList(QStringLiteral("«%1»: нет такого столбца таблицы (есть: код, название, "
                                         "цена, отдел, группа, налог, кол-во, признак)")
                              .arg(name));
        const std::optional<int> col = columnOfLetters(letters);
        if (!col)
            throw badList(
                QStringLiteral("«%1»: столбец файла указывается буквами, например B").arg(letters));
        // Tested before the assignment, so a repeated name is reported instead of replacing the
        // earlier column.
        if (mapping.has(*column))
            throw badList(QStringLiteral("столбец «%1» указан дважды").arg(name));
        mapping.source[size_t(*column)] = *col;
    }
    if (!mapping.has(kCodeColumn))
        throw badList(QStringLiteral("не указано, в каком столбце файла код"));
    return mapping;
}

QString columnListText(const ColumnMapping& mapping) {
    QStringList pairs;
    for (int column = 0; column < kColumnCount; ++column)
        if (mapping.has(column))
            pairs << QString::fromUtf16(kColumnHeaders[column]) + u'=' +
                         columnName(mapping.source[size_t(column)] + 1);
    return pairs.join(u',');
}

int headerRowFor(const WorkbookGrid& sheet, const ColumnMapping& mapping) {
    // Only the row is taken from the found mapping; the caller's columns stand even where the
    // headers suggest others.
    if (const std::optional<ColumnMapping> found = findHeaderRow(sheet)) return found->headerRow;
    for (int row = 0; row < std::min(sheet.rows, kHeaderSearchRows); ++row) {
        const bool named = std::all_of(mapping.source.begin(), mapping.source.end(), [&](int col) {
            // Columns the mapping lacks do not count against a row, while one beyond the sheet's
            // width rules out every row.
            return col < 0 || (col < sheet.cols && !sheet.at(row, col).trimmed().isEmpty());
        });
        if (named) return row;
    }
    // Also the answer for a sheet without rows, so the result is not proof that such a row exists.
    return 0;
}

}  // namespace korslenta
