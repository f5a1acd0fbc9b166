// Writes the worksheet part and XML character data of the .xlsx the export makes.
#include "workbook/write/WorksheetXml.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "table/ItemTable.h"
#include "workbook/CellReference.h"
#include "workbook/write/Utf8Append.h"

namespace korslenta {

namespace {

// The limit of a cell text, in UTF-16 units like Excel counts them.
constexpr qsizetype kMaxCellText = 32767;

bool isHex(char16_t u) {
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

// "_xHHHH_" starting at i: a reader would turn it into one character.
bool startsEscape(QStringView text, qsizetype i) {
    if (i + 6 >= text.size() || text[i + 1] != u'x' || text[i + 6] != u'_') return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isHex(text[k].unicode())) return false;
    return true;
}

void appendEscape(std::string& out, unsigned unit) {
    static const char digits[] = "0123456789ABCDEF";
    out.append("_x");
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(unit >> shift) & 0xF]);
    out.push_back('_');
}

bool isBlank(QChar ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r';
}

using NamePart = WorksheetXml::NamePart;

// The letters of every column name, so that a cell name is letters plus digits.
std::vector<NamePart> columnLetters(int cols) {
    std::vector<NamePart> letters(static_cast<std::size_t>(cols));
    for (int c = 1; c <= cols; ++c) {
        const std::string name = columnName(c).toStdString();  // at most "XFD"
        NamePart& part = letters[static_cast<std::size_t>(c - 1)];
        part.size = std::min(name.size(), sizeof part.bytes);
        std::memcpy(part.bytes, name.data(), part.size);
    }
    return letters;
}

NamePart rowNumber(int row) {
    NamePart part;
    part.size = static_cast<std::size_t>(
        std::to_chars(part.bytes, part.bytes + sizeof part.bytes, row).ptr - part.bytes);
    return part;
}

// Every unit from `from` on, with escapes, surrogate pairs and references.
void appendXmlTextFrom(std::string& out, QStringView text, qsizetype from, bool forAttribute) {
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            switch (u) {
                case u'&':
                    out.append("&amp;");
                    break;
                case u'<':
                    out.append("&lt;");
                    break;
                case u'>':
                    out.append("&gt;");
                    break;
                case u'"':
                    if (forAttribute)
                        out.append("&quot;");
                    else
                        out.push_back('"');
                    break;
                case u'_':
                    if (startsEscape(text, i))
                        appendEscape(out, u'_');
                    else
                        out.push_back('_');
                    break;
                default:
                    if (u < 0x20 && u != u'\t' && u != u'\n')
                        appendEscape(out, u);
                    else
                        out.push_back(static_cast<char>(u));
            }
        } else if (QChar::isHighSurrogate(u) && i + 1 < n &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(out, 0xFFFD);
        } else if (u == 0xFFFE || u == 0xFFFF) {
            appendEscape(out, u);
        } else {
            appendUtf8(out, u);
        }
    }
}

// Units that go into the text as their UTF-8 and nothing else: printable ASCII other than the
// markup characters and the underscore, and the rest of the basic plane short of surrogates and
// the two non-characters.
struct PlainAscii {
    bool unit[0x80] = {};
    constexpr PlainAscii() {
        for (char16_t u = 0x20; u < 0x80; ++u)
            unit[u] = u != u'&' && u != u'<' && u != u'>' && u != u'"' && u != u'_';
    }
};
constexpr PlainAscii kPlainAscii;

bool isPlain(char16_t u) {
    if (u < 0x80) return kPlainAscii.unit[u];
    return !QChar::isSurrogate(u) && u < 0xFFFE;
}

// Writes the text at `put` when every unit of it is plain, and gives the end; nullptr (with
// bytes written) at the first unit that is not. The room must hold three bytes a unit.
char* putPlainXmlText(char* put, QStringView text) {
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            if (!kPlainAscii.unit[u]) return nullptr;
            *put++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *put++ = static_cast<char>(0xC0 | (u >> 6));
            *put++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (isPlain(u)) {
            *put++ = static_cast<char>(0xE0 | (u >> 12));
            *put++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *put++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            return nullptr;
        }
    }
    return put;
}

template <std::size_t N>
char* put(char* at, const char (&literal)[N]) {
    std::memcpy(at, literal, N - 1);
    return at + N - 1;
}

// All eight bytes go, the room behind the part taking the rest until the next write.
char* put(char* at, const NamePart& part) {
    std::memcpy(at, part.bytes, sizeof part.bytes);
    return at + part.size;
}

// The markup of a cell around its text, at most: its name (three letters, seven digits, each
// part written eight bytes at a time) and the longer of its two openings.
constexpr std::size_t kCellMarkup = 80;
// A row's own markup around its cells, at most.
constexpr std::size_t kRowMarkup = 32;

}  // namespace

void appendXmlText(std::string& out, QStringView text, bool forAttribute) {
    // Plain units are written straight into room for their longest form (three bytes); a text
    // with a unit that needs more care goes the careful way from its start.
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(text.size()) * 3);
    if (char* end = putPlainXmlText(out.data() + start, text)) {
        out.resize(static_cast<std::size_t>(end - out.data()));
        return;
    }
    out.resize(start);
    appendXmlTextFrom(out, text, 0, forAttribute);
}

WorksheetXml::WorksheetXml(const ItemTable& table, int rowLimit)
    : table_(table), cols_(table.colCount()), firstCol_(cols_) {
    const int rows = rowLimit > 0 ? std::min(rowLimit, table.rowCount()) : table.rowCount();
    if (rows > kWorksheetRows || cols_ > kWorksheetCols)
        throw std::length_error("таблица больше листа книги");
    letters_ = columnLetters(cols_);

    // The used range goes before the cells, so it is found first; the same walk checks the
    // texts and sizes the part, so that each piece is written once into its final place.
    std::size_t units = 0, cells = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols_; ++c) {
            const QString& text = table.textRef(c, r);
            if (text.isEmpty()) continue;  // an empty text is an empty cell
            if (text.size() > kMaxCellText)
                throw std::length_error("текст ячейки длиннее, чем вмещает ячейка книги");
            if (firstRow_ < 0) firstRow_ = r;
            lastRow_ = r;
            firstCol_ = std::min(firstCol_, c);
            lastCol_ = std::max(lastCol_, c);
            units += static_cast<std::size_t>(text.size());
            ++cells;
        }
    // Cyrillic takes two bytes a unit; each cell's markup about 40, each row's 20.
    size_ =
        1024 + units * 2 + cells * 48 + static_cast<std::size_t>(std::max(lastRow_ + 1, 0)) * 24;
}

int WorksheetXml::pieces(int most) const {
    constexpr std::size_t kPiece = std::size_t(512) << 10;
    const auto wanted = static_cast<int>(std::min<std::size_t>(size_ / kPiece + 1, 1024));
    const int rows = lastRow_ < 0 ? 1 : lastRow_ - firstRow_ + 1;
    return std::max(1, std::min({wanted, most, rows}));
}

void WorksheetXml::piece(int n, int count, std::string& xml) const {
    const bool first = n == 0;
    const bool last = n == count - 1;
    // The rows of the used range, shared out evenly; none when there is no used range.
    const int rows = lastRow_ < 0 ? 0 : lastRow_ - firstRow_ + 1;
    const int from = firstRow_ + static_cast<int>(static_cast<long long>(rows) * n / count);
    const int to = firstRow_ + static_cast<int>(static_cast<long long>(rows) * (n + 1) / count);

    if (first) {
        xml.append(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<dimension ref=\"");
        if (lastRow_ < 0) {
            xml.append("A1");
        } else {
            xml.append(cellName(firstRow_ + 1, firstCol_ + 1).toStdString());
            if (firstRow_ != lastRow_ || firstCol_ != lastCol_)
                xml.append(":" + cellName(lastRow_ + 1, lastCol_ + 1).toStdString());
        }
        xml.append(
            "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>");
    }

    for (int r = from; r < to; ++r) {
        const NamePart number = rowNumber(r + 1);
        // The row is written into room made for its longest plain form; a text that needs more
        // care is appended the careful way, and room made again for the rest.
        std::size_t room = kRowMarkup;
        for (int c = firstCol_; c <= lastCol_; ++c)
            room += kCellMarkup + 3 * static_cast<std::size_t>(table_.textRef(c, r).size());
        const auto makeRoom = [&xml, room](char* end) {
            const std::size_t used = static_cast<std::size_t>(end - xml.data());
            xml.resize(used + room);
            return xml.data() + used;
        };
        char* p = makeRoom(xml.data() + xml.size());
        bool rowOpen = false;
        for (int c = firstCol_; c <= lastCol_; ++c) {
            const QString& text = table_.textRef(c, r);
            if (text.isEmpty()) continue;
            if (!rowOpen) {
                p = put(put(put(p, "<row r=\""), number), "\">");
                rowOpen = true;
            }
            p = put(put(put(p, "<c r=\""), letters_[static_cast<std::size_t>(c)]), number);
            p = isBlank(text.front()) || isBlank(text.back())
                    ? put(p, "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                    : put(p, "\" t=\"inlineStr\"><is><t>");
            if (char* end = putPlainXmlText(p, text)) {
                p = end;
            } else {
                xml.resize(static_cast<std::size_t>(p - xml.data()));
                appendXmlTextFrom(xml, text, 0, false);
                p = makeRoom(xml.data() + xml.size());
            }
            p = put(p, "</t></is></c>");
        }
        if (rowOpen) p = put(p, "</row>");
        xml.resize(static_cast<std::size_t>(p - xml.data()));
    }
    if (last)
        xml.append(
            "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
            "header=\"0.3\" footer=\"0.3\"/></worksheet>");
}

std::string worksheetXml(const ItemTable& table, int rowLimit) {
    const WorksheetXml part(table, rowLimit);
    std::string xml;
    xml.reserve(part.size());
    part.piece(0, 1, xml);
    return xml;
}

}  // namespace korslenta
