// Reads delimited text (.csv, .tsv, .txt) as a worksheet of texts.
#include "workbook/csv/CsvImport.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <compare>
#include <optional>
#include <string_view>
#include <vector>

#include "table/DelimitedText.h"
#include "table/ShortTexts.h"
#include "table/Utf8Decoding.h"
#include "workbook/CellReference.h"
#include "workbook/GridBuilder.h"
#include "workbook/WorkbookError.h"

namespace korslenta {

namespace {

// The separator the first line uses most, outside quotes: tab, semicolon (what Excel writes
// under a Russian locale) or comma.
template <class Text>
QChar firstLineSeparator(Text text) {
    size_t semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (const auto ch : text) {
        if (ch == '"') quoted = !quoted;
        if (quoted) continue;
        if (ch == '\n') break;
        semicolons += ch == ';';
        commas += ch == ',';
        tabs += ch == '\t';
    }
    if (tabs > semicolons && tabs > commas) return u'\t';
    return semicolons >= commas && semicolons > 0 ? u';' : u',';
}

DelimitedTextRules csvRules(QChar separator) {
    return {separator, u"\r\n", false, true};
}

// The lines the separator is told from: enough for title lines, a header row and rows under it.
constexpr qsizetype kSampleLines = 50;

qsizetype lineEndFrom(QStringView text, qsizetype from) {
    return text.indexOf(u'\n', from);
}
qsizetype lineEndFrom(std::string_view text, qsizetype from) {
    const std::size_t at = text.find('\n', static_cast<std::size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}

QStringView firstUnits(QStringView text, qsizetype size) {
    return text.first(size);
}
std::string_view firstUnits(std::string_view text, qsizetype size) {
    return text.substr(0, static_cast<std::size_t>(size));
}

template <class Text>
Text sample(Text text) {
    const auto size = static_cast<qsizetype>(text.size());
    qsizetype end = 0;
    for (qsizetype lines = 0; lines < kSampleLines && end < size; ++lines) {
        const qsizetype lineEnd = lineEndFrom(text, end);
        end = lineEnd < 0 ? size : lineEnd + 1;
    }
    return firstUnits(text, end);
}

// How well a separator splits the sample into a table: the most consecutive lines it splits
// into the same number of fields, at least two, and that number. The title lines of a price list
// ("Прайс-лист ООО «Ромашка», на 15.03.2024") break no run of the separator the table uses.
struct TableFit {
    qsizetype lines = 0;
    qsizetype fields = 0;
    auto operator<=>(const TableFit&) const = default;
};

template <class Text>
TableFit tableFit(Text sample, QChar separator) {
    std::vector<qsizetype> fields;
    try {
        forEachDelimitedField(sample, csvRules(separator), [&](qsizetype row, qsizetype, Text) {
            if (size_t(row) >= fields.size()) fields.push_back(0);
            ++fields.back();
        });
    } catch (const DelimitedTextError&) {
        return {};  // text after a closing quote: not the file's separator
    }
    TableFit best;
    for (size_t i = 0; i < fields.size();) {
        size_t j = i;
        while (j < fields.size() && fields[j] == fields[i]) ++j;
        if (fields[i] >= 2) best = std::max(best, TableFit{qsizetype(j - i), fields[i]});
        i = j;
    }
    return best;
}

// The separator that splits the header row and the rows under it into the same number of fields
// (tab, semicolon or comma); with one column, the one the first line uses most.
template <class Text>
QChar guessSeparator(Text text) {
    const Text lines = sample(text);
    TableFit best;
    QChar separator;
    for (QChar candidate : {QChar(u';'), QChar(u','), QChar(u'\t')}) {
        const TableFit fit = tableFit(lines, candidate);
        if (fit > best) {
            best = fit;
            separator = candidate;
        }
    }
    return separator.isNull() ? firstLineSeparator(text) : separator;
}

QString decoded(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw WorkbookError::damaged(QStringLiteral("текст в кодировке UTF-16 обрывается"));
    return text;
}

[[noreturn]] void notUtf8(qsizetype line) {
    throw WorkbookError::damaged(
        QStringLiteral("строка %1 текста не в кодировке UTF-8, в которой записан остальной текст")
            .arg(line));
}

// Of the lines that are not plain ASCII: how many are UTF-8, how many not, and the first that is
// not (from 1).
struct Utf8Lines {
    qsizetype utf8 = 0;
    qsizetype other = 0;
    qsizetype firstOther = 0;
};

Utf8Lines utf8Lines(QByteArrayView bytes) {
    Utf8Lines lines;
    qsizetype number = 0;
    for (qsizetype from = 0; from < bytes.size(); ++number) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0) end = bytes.size();
        const QByteArrayView line = bytes.sliced(from, end - from);
        from = end + 1;
        if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; })) continue;
        if (line.isValidUtf8()) {
            ++lines.utf8;
        } else if (lines.other++ == 0) {
            lines.firstOther = number + 1;
        }
    }
    return lines;
}

// As Russian Excel and the programs beside it save text: UTF-16 behind its byte order mark,
// UTF-8 with or without one when every byte sequence is UTF-8, else Windows-1251 (its "CSV"
// under a Russian locale); no other text of those programs is valid UTF-8 by chance. A UTF-8
// text with a line in another encoding (pasted from elsewhere) is refused naming that line:
// read as Windows-1251 its every other line would turn to nonsense.
QString decodedText(std::string_view content) {
    const QByteArrayView bytes(content.data(), static_cast<qsizetype>(content.size()));
    if (bytes.startsWith("\xFF\xFE")) return decoded(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF")) return decoded(QStringConverter::Utf16BE, bytes.sliced(2));
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (!bytes.isValidUtf8()) notUtf8(utf8Lines(bytes.sliced(3)).firstOther);
        return QString::fromUtf8(bytes.sliced(3));
    }
    if (bytes.isValidUtf8()) return QString::fromUtf8(bytes);
    // A Windows-1251 line is UTF-8 only by rare chance (capitals before Ё, say); most of a
    // UTF-8 text's lines are.
    const Utf8Lines lines = utf8Lines(bytes);
    if (lines.utf8 >= lines.other) notUtf8(lines.firstOther);
    QStringDecoder windows1251("windows-1251");
    if (!windows1251.isValid())
        throw WorkbookError::notAWorkbook(QStringLiteral(
            "текст не в кодировке UTF-8, а кодировки Windows-1251 в этой сборке нет"));
    return windows1251(bytes);
}

// The grid of the text, every non-empty field made a cell's text by `makeText(field, text)`;
// nothing when that gives false (bytes that are no UTF-8) or, for UTF-8, on text that does not
// parse, so that the whole is read again as the other encodings are.
template <class Text, class MakeText>
std::optional<WorkbookGrid> gridOf(Text text, MakeText makeText, bool lastTry) {
    const DelimitedTextRules rules = csvRules(guessSeparator(text));
    // One walk over the text: the non-empty fields are kept where they stand, then placed in a
    // grid of the used range, so that no field is held twice. Past as many as a grid may hold
    // they are only checked and counted: the text is refused then.
    struct Placed {
        Placed(int r, int c) : row(r), col(c) {}
        int row;
        int col;
        QString text;
    };
    std::vector<Placed> placed;
    placed.reserve(std::min<std::size_t>(text.size() / 4, GridBuilder::kCellBudget));
    size_t usedRows = 0, usedCols = 0;
    bool made = true;
    try {
        forEachDelimitedField(text, rules, [&](qsizetype row, qsizetype col, Text field) {
            if (field.empty() || !made) return;
            const bool kept = placed.size() < size_t(GridBuilder::kCellBudget);
            QString counted;
            QString& cell = kept ? placed.emplace_back(int(row), int(col)).text : counted;
            made = makeText(field, cell);
            usedRows = size_t(row) + 1;
            usedCols = std::max(usedCols, size_t(col) + 1);
        });
    } catch (const DelimitedTextError& error) {
        if (!lastTry) return std::nullopt;
        throw WorkbookError::damaged(QString::fromUtf8(error.what()));
    }
    if (!made) return std::nullopt;
    // A short text can still span a vast rectangle (one long line among many short ones): the
    // grid is refused before it is made rather than exhausting memory.
    if (usedRows > size_t(kWorksheetRows) || usedCols > size_t(kWorksheetCols) ||
        usedRows * usedCols > size_t(GridBuilder::kCellBudget))
        throw WorkbookError::tooLarge(
            QStringLiteral("текст занимает больше ячеек, чем вмещает лист (%1 строк, %2 столбцов)")
                .arg(usedRows)
                .arg(usedCols));
    WorkbookGrid grid(static_cast<int>(usedRows), static_cast<int>(usedCols));
    for (Placed& cell : placed) grid.at(cell.row, cell.col) = std::move(cell.text);
    return grid;
}

}  // namespace

WorkbookGrid readDelimitedText(std::string_view content) {
    // UTF-8, as nearly every such file is written, is read from its bytes, each field decoded
    // and checked as it is taken; a text that is no UTF-8 is then decoded whole and read again.
    if (!content.starts_with("\xFF\xFE") && !content.starts_with("\xFE\xFF")) {
        std::string_view utf8 = content;
        // Behind a byte order mark a second one goes too, as Qt's decoding drops it.
        constexpr std::string_view kMark = "\xEF\xBB\xBF";
        if (utf8.starts_with(kMark)) {
            utf8.remove_prefix(kMark.size());
            if (utf8.starts_with(kMark)) utf8.remove_prefix(kMark.size());
        }
        const auto fromUtf8 = [](std::string_view field, QString& cell) {
            return textOfUtf8(field, cell);
        };
        if (std::optional<WorkbookGrid> grid = gridOf(utf8, fromUtf8, false))
            return std::move(*grid);
    }
    const QString text = decodedText(content);
    return *gridOf(
        QStringView(text),
        [](QStringView field, QString& cell) {
            cell = ShortTexts::make(field);
            return true;
        },
        true);
}

}  // namespace korslenta
