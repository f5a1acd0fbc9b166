#include "workbook/CsvImport.h"

#include <QByteArrayView>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "workbook/CellName.h"
#include "workbook/GridBuilder.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

char guessDelimiter(std::string_view text) {
    size_t semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (char ch : text) {
        if (ch == '"') quoted = !quoted;
        if (quoted) continue;
        if (ch == '\n') break;
        semicolons += ch == ';';
        commas += ch == ',';
        tabs += ch == '\t';
    }
    if (tabs > semicolons && tabs > commas) return '\t';
    return semicolons >= commas && semicolons > 0 ? ';' : ',';
}

QString fieldText(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!view.isValidUtf8())
        throw WorkbookError::notAWorkbook(QStringLiteral("текст не в кодировке UTF-8"));
    return QString::fromUtf8(view);
}

// Calls visit(row, column, bytes) for every field in order; the bytes of a quoted field are
// already unquoted and live only for the call. Throws on text after a closing quote.
template <class Visit>
void forEachField(std::string_view text, char delimiter, Visit visit) {
    std::string unquoted;
    size_t i = 0;
    const size_t n = text.size();
    for (size_t row = 0; i < n; ++row) {
        for (size_t col = 0;; ++col) {
            if (i < n && text[i] == '"') {
                // A quoted field: doubled quotes stand for one. Blanks may follow the closing
                // quote, anything else there is an error. A quote never closed takes the rest
                // of the text, as spreadsheet programs do.
                unquoted.clear();
                ++i;
                for (;;) {
                    const size_t quote = text.find('"', i);
                    if (quote == std::string_view::npos) {
                        unquoted.append(text.substr(i));
                        i = n;
                        break;
                    }
                    unquoted.append(text.substr(i, quote - i));
                    i = quote + 1;
                    if (i < n && text[i] == '"') {
                        unquoted.push_back('"');
                        ++i;
                        continue;
                    }
                    while (i < n && text[i] == ' ' && delimiter != ' ') ++i;
                    if (i < n && text[i] != delimiter && text[i] != '\n')
                        throw WorkbookError::damaged(
                            QStringLiteral("текст после закрывающей кавычки поля"));
                    break;
                }
                visit(row, col, std::string_view(unquoted));
            } else {
                size_t end = i;
                while (end < n && text[end] != delimiter && text[end] != '\n') ++end;
                visit(row, col, text.substr(i, end - i));
                i = end;
            }
            if (i < n && text[i] == delimiter) {
                ++i;
                continue;
            }
            break;
        }
        if (i < n) ++i;  // the line feed
    }
}

}  // namespace

WorkbookGrid readDelimitedText(std::string_view content) {
    // Lines may end with CR LF; the CR is no part of the last field.
    std::string text;
    if (content.find('\r') != std::string_view::npos) {
        text.reserve(content.size());
        for (size_t i = 0; i < content.size(); ++i)
            if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n'))
                text.push_back(content[i]);
        content = text;
    }
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);

    // Two walks over the text: the first finds the used range, the second fills a grid of
    // that size, so no field is held twice.
    const char delimiter = guessDelimiter(content);
    size_t usedRows = 0, usedCols = 0;
    forEachField(content, delimiter, [&](size_t row, size_t col, std::string_view bytes) {
        if (bytes.empty()) return;
        usedRows = row + 1;
        usedCols = std::max(usedCols, col + 1);
    });
    // A short text can still span a vast rectangle (one long line among many short ones): the
    // grid is refused before it is made rather than exhausting memory.
    if (usedRows > size_t(kWorksheetRows) || usedCols > size_t(kWorksheetCols) ||
        usedRows * usedCols > size_t(GridBuilder::kCellBudget))
        throw WorkbookError::tooLarge(
            QStringLiteral("текст занимает больше ячеек, чем вмещает лист (%1 строк, %2 столбцов)")
                .arg(usedRows)
                .arg(usedCols));
    WorkbookGrid grid(static_cast<int>(usedRows), static_cast<int>(usedCols));
    forEachField(content, delimiter, [&](size_t row, size_t col, std::string_view bytes) {
        if (!bytes.empty())  // every non-empty field lies within the used range
            grid.at(static_cast<int>(row), static_cast<int>(col)) = fieldText(bytes);
    });
    return grid;
}

}  // namespace korslenta
