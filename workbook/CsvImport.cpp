#include "workbook/CsvImport.h"

#include <orcus/csv_parser.hpp>

#include <QStringDecoder>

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

class CollectingHandler {
public:
    std::vector<std::vector<QString>> rows;

    void begin_parse() {}
    void end_parse() {}
    void begin_row() { rows.emplace_back(); }
    void end_row() {}
    void cell(const char* p, size_t n, bool) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(QByteArrayView(p, static_cast<qsizetype>(n)));
        if (decoder.hasError()) throw std::runtime_error("the text is not UTF-8");
        rows.back().push_back(std::move(text));
    }
};

}  // namespace

WorkbookGrid readDelimitedText(std::string_view content) {
    // The parser ends rows at LF only; a CR before it would stay in the last field.
    std::string text;
    text.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i)
        if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n'))
            text.push_back(content[i]);
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    orcus::csv::parser_config config;
    config.delimiters = std::string(1, guessDelimiter(text));
    config.text_qualifier = '"';
    config.trim_cell_value = false;
    CollectingHandler handler;
    orcus::csv_parser<CollectingHandler> parser(text.data(), text.size(), handler, config);
    parser.parse();

    int usedRows = 0, usedCols = 0;
    for (int r = 0; r < static_cast<int>(handler.rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(handler.rows[r].size()); ++c)
            if (!handler.rows[r][c].isEmpty()) {
                usedRows = std::max(usedRows, r + 1);
                usedCols = std::max(usedCols, c + 1);
            }
    WorkbookGrid grid(usedRows, usedCols);
    for (int r = 0; r < usedRows; ++r) {
        auto& cells = handler.rows[r];
        for (int c = 0; c < std::min(usedCols, static_cast<int>(cells.size())); ++c)
            grid.at(r, c) = std::move(cells[c]);
    }
    return grid;
}

}  // namespace korslenta
