// Reads delimited text (.csv, .tsv, .txt) as a worksheet of texts.
#include "workbook/csv/CsvImport.h"

#include <QByteArrayView>

#include <algorithm>

#include "table/DelimitedText.h"
#include "workbook/CellReference.h"
#include "workbook/GridBuilder.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

// The separator the first line uses most, outside quotes: tab, semicolon (what Excel writes
// under a Russian locale) or comma.
QChar guessSeparator(QStringView text) {
    size_t semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (QChar ch : text) {
        if (ch == u'"') quoted = !quoted;
        if (quoted) continue;
        if (ch == u'\n') break;
        semicolons += ch == u';';
        commas += ch == u',';
        tabs += ch == u'\t';
    }
    if (tabs > semicolons && tabs > commas) return u'\t';
    return semicolons >= commas && semicolons > 0 ? u';' : u',';
}

QString decodedText(std::string_view content) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    const QByteArrayView view(content.data(), static_cast<qsizetype>(content.size()));
    if (!view.isValidUtf8())
        throw WorkbookError::notAWorkbook(QStringLiteral("текст не в кодировке UTF-8"));
    return QString::fromUtf8(view);
}

}  // namespace

WorkbookGrid readDelimitedText(std::string_view content) {
    const QString text = decodedText(content);
    const DelimitedTextRules rules{guessSeparator(text), u"\r\n", false, true};

    // Two walks over the text: the first finds the used range, the second fills a grid of
    // that size, so no field is held twice.
    size_t usedRows = 0, usedCols = 0;
    try {
        forEachDelimitedField(text, rules, [&](qsizetype row, qsizetype col, QStringView field) {
            if (field.isEmpty()) return;
            usedRows = size_t(row) + 1;
            usedCols = std::max(usedCols, size_t(col) + 1);
        });
    } catch (const DelimitedTextError& error) {
        throw WorkbookError::damaged(QString::fromUtf8(error.what()));
    }
    // A short text can still span a vast rectangle (one long line among many short ones): the
    // grid is refused before it is made rather than exhausting memory.
    if (usedRows > size_t(kWorksheetRows) || usedCols > size_t(kWorksheetCols) ||
        usedRows * usedCols > size_t(GridBuilder::kCellBudget))
        throw WorkbookError::tooLarge(
            QStringLiteral("текст занимает больше ячеек, чем вмещает лист (%1 строк, %2 столбцов)")
                .arg(usedRows)
                .arg(usedCols));
    WorkbookGrid grid(static_cast<int>(usedRows), static_cast<int>(usedCols));
    forEachDelimitedField(text, rules, [&](qsizetype row, qsizetype col, QStringView field) {
        if (!field.isEmpty())  // every non-empty field lies within the used range
            grid.at(static_cast<int>(row), static_cast<int>(col)) = field.toString();
    });
    return grid;
}

}  // namespace korslenta
