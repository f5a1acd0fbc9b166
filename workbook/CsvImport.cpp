#include "workbook/CsvImport.h"

#include <QByteArrayView>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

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
    if (!view.isValidUtf8()) throw std::runtime_error("the text is not UTF-8");
    return QString::fromUtf8(view);
}

// Fields in the order read, and for each row the index of its first field: no per-row
// containers, since a table of 15000 rows would otherwise cost as many allocations again.
struct Fields {
    std::vector<QString> texts;
    std::vector<size_t> rowStarts;
};

Fields cutFields(std::string_view text, char delimiter) {
    Fields fields;
    fields.texts.reserve(text.size() / 6);
    fields.rowStarts.reserve(text.size() / 48);
    std::string unquoted;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        fields.rowStarts.push_back(fields.texts.size());
        for (;;) {  // one field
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
                        throw std::runtime_error("text after the closing quote of a field");
                    break;
                }
                fields.texts.push_back(fieldText(unquoted));
            } else {
                size_t end = i;
                while (end < n && text[end] != delimiter && text[end] != '\n') ++end;
                fields.texts.push_back(fieldText(text.substr(i, end - i)));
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
    return fields;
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

    Fields fields = cutFields(content, guessDelimiter(content));
    const size_t rowCount = fields.rowStarts.size();
    auto rowEnd = [&](size_t r) {
        return r + 1 < rowCount ? fields.rowStarts[r + 1] : fields.texts.size();
    };

    int usedRows = 0, usedCols = 0;
    for (size_t r = 0; r < rowCount; ++r)
        for (size_t f = fields.rowStarts[r]; f < rowEnd(r); ++f)
            if (!fields.texts[f].isEmpty()) {
                usedRows = static_cast<int>(r) + 1;
                usedCols = std::max(usedCols, static_cast<int>(f - fields.rowStarts[r]) + 1);
            }
    WorkbookGrid grid(usedRows, usedCols);
    for (int r = 0; r < usedRows; ++r) {
        const size_t first = fields.rowStarts[static_cast<size_t>(r)];
        const size_t last =
            std::min(rowEnd(static_cast<size_t>(r)), first + static_cast<size_t>(usedCols));
        for (size_t f = first; f < last; ++f)
            grid.at(r, static_cast<int>(f - first)) = std::move(fields.texts[f]);
    }
    return grid;
}

}  // namespace korslenta
