/*
 * Goes through the XML of an .xlsx file's first worksheet a second time and sets the inline
 * strings, error cells and booleans in a SheetValues that the caller supplies. The worksheet part
 * is found through the workbook and its relationships, then scanned tag by tag with plain text
 * searches, not an XML parser. A running row and column carry the position from tag to tag, so the
 * scan has to go in document order. Cells of other types are left as they were.
 */
#include "workbook/XlsxCellTypes.h"

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <QRegularExpression>
#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

#include "workbook/CellName.h"
#include "workbook/SheetValues.h"
#include "workbook/Utf8Append.h"

namespace korslenta {

namespace {

std::string readEntry(const orcus::zip_archive& archive, std::string_view name) {
    std::vector<unsigned char> buffer;
    if (!archive.read_file_entry(name, buffer))
        throw std::runtime_error("the workbook lacks " + std::string(name));
    return std::string(buffer.begin(), buffer.end());
}

// The part name of the first worksheet: workbook.xml lists the sheets in order, each with a
// relationship id that the workbook's relationships resolve to a part.
std::string firstSheetPart(const orcus::zip_archive& archive) {
    const QString workbook = QString::fromStdString(readEntry(archive, "xl/workbook.xml"));
    // The whitespace after "sheet" keeps the enclosing sheets element from matching, and the
    // case-sensitive id passes over sheetId. The first match is the first sheet listed.
    static const QRegularExpression sheet(
        QString::fromLatin1(R"re(<(?:\w+:)?sheet\s[^>]*?\b(?:\w+:)?id="([^"]+)")re"));
    const QRegularExpressionMatch sheetMatch = sheet.match(workbook);
    if (!sheetMatch.hasMatch()) throw std::runtime_error("the workbook has no worksheet");
    const QString rels = QString::fromStdString(readEntry(archive, "xl/_rels/workbook.xml.rels"));
    static const QRegularExpression relationship(
        QString::fromLatin1(R"re(<(?:\w+:)?Relationship\s[^>]*>)re"));
    static const QRegularExpression idAttr(QString::fromLatin1(R"re(\bId="([^"]+)")re"));
    static const QRegularExpression targetAttr(QString::fromLatin1(R"re(\bTarget="([^"]+)")re"));
    for (auto it = relationship.globalMatch(rels); it.hasNext();) {
        // Attributes may come in either order, so the whole element is captured and Id and Target
        // are searched in it separately.
        const QString element = it.next().captured(0);
        if (idAttr.match(element).captured(1) != sheetMatch.captured(1)) continue;
        const QString target = targetAttr.match(element).captured(1);
        // A target with a leading slash counts from the package root, others from xl/: both
        // /xl/worksheets/sheet1.xml and worksheets/sheet1.xml give xl/worksheets/sheet1.xml.
        return target.startsWith(u'/') ? target.mid(1).toStdString() : "xl/" + target.toStdString();
    }
    throw std::runtime_error("the first worksheet has no part");
}

// Returns a view into tag, so the tag's text must outlive it. A missing attribute and an empty one
// both give an empty view. In <row r="3" a search for r first hits the r of row, which has no
// whitespace before it, and goes on to the real attribute, giving 3.
std::string_view attribute(std::string_view tag, std::string_view name) {
    for (size_t pos = tag.find(name); pos != std::string_view::npos;
         pos = tag.find(name, pos + 1)) {
        const bool startsName = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\t' ||
                                            tag[pos - 1] == '\n' || tag[pos - 1] == '\r');
        const size_t quote = pos + name.size() + 1;
        // The length test comes before the look at the equals sign, which would otherwise read
        // past the end of a short tag.
        if (!startsName || quote >= tag.size() || tag[pos + name.size()] != '=') continue;
        const char q = tag[quote];
        // The value ends at the same kind of quote that opened it, so the other kind may occur
        // inside.
        const size_t end = tag.find(q, quote + 1);
        if (end == std::string_view::npos) return {};
        return tag.substr(quote + 1, end - quote - 1);
    }
    return {};
}

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// XML character data to UTF-8: entities and character references, and the format's own
// _xHHHH_ escapes for characters XML cannot carry.
void appendCharacterData(std::string& out, std::string_view data) {
    for (size_t i = 0; i < data.size(); ++i) {
        const char ch = data[i];
        if (ch == '&') {
            const size_t end = data.find(';', i);
            if (end == std::string_view::npos) throw std::runtime_error("broken XML text");
            const std::string_view entity = data.substr(i + 1, end - i - 1);
            if (entity == "lt")
                out.push_back('<');
            else if (entity == "gt")
                out.push_back('>');
            else if (entity == "amp")
                out.push_back('&');
            else if (entity == "quot")
                out.push_back('"');
            else if (entity == "apos")
                out.push_back('\'');
            else if (entity.size() > 1 && entity[0] == '#') {
                // Both &#x41; and &#65; give the letter A: the x selects base 16 and is left out
                // of the digits.
                const bool hex = entity[1] == 'x';
                const std::string digits(entity.substr(hex ? 2 : 1));
                appendUtf8(out, static_cast<char32_t>(std::stoul(digits, nullptr, hex ? 16 : 10)));
            } else {
                throw std::runtime_error("an unknown XML entity");
            }
            // The loop's own step then moves past the semicolon.
            i = end;
        } else if (ch == '_' && i + 6 < data.size() && data[i + 1] == 'x' && data[i + 6] == '_' &&
                   hexValue(data[i + 2]) >= 0 && hexValue(data[i + 3]) >= 0 &&
                   hexValue(data[i + 4]) >= 0 && hexValue(data[i + 5]) >= 0) {
            appendUtf8(out, static_cast<char32_t>(
                                hexValue(data[i + 2]) << 12 | hexValue(data[i + 3]) << 8 |
                                hexValue(data[i + 4]) << 4 | hexValue(data[i + 5])));
            i += 6;
        } else {
            out.push_back(ch);
        }
    }
}

// The text of an inline string: its <t> elements in order, phonetic runs (<rPh>) left out.
std::string inlineText(std::string_view cell) {
    std::string text;
    size_t pos = 0;
    while ((pos = cell.find("<t", pos)) != std::string_view::npos) {
        const char next = pos + 2 < cell.size() ? cell[pos + 2] : '\0';
        // Other element names may also begin with t, so only a bare tag or one followed by a space
        // counts.
        if (next != '>' && next != ' ') {
            pos += 2;
            continue;
        }
        const size_t phonetic = cell.rfind("<rPh", pos);
        const size_t phoneticEnd = cell.rfind("</rPh>", pos);
        const size_t open = cell.find('>', pos);
        if (open == std::string_view::npos) break;
        if (cell[open - 1] == '/') {  // <t/>
            pos = open;
            continue;
        }
        const size_t close = cell.find("</t>", open);
        if (close == std::string_view::npos) throw std::runtime_error("an unclosed inline string");
        // The text is phonetic when the nearest <rPh before it has not been closed yet. With
        // <t>A</t><rPh><t>B</t></rPh> only A is kept.
        const bool inPhonetic = phonetic != std::string_view::npos &&
                                (phoneticEnd == std::string_view::npos || phoneticEnd < phonetic);
        if (!inPhonetic) appendCharacterData(text, cell.substr(open + 1, close - open - 1));
        pos = close + 4;
    }
    return text;
}

// pos is the index of the '<'. The character after the name has to end it, so "c" does not match
// <cols> and "row" does not match <rowBreaks>.
bool startsElement(std::string_view xml, size_t pos, std::string_view name) {
    if (xml.compare(pos + 1, name.size(), name) != 0) return false;
    const size_t after = pos + 1 + name.size();
    return after < xml.size() && (xml[after] == ' ' || xml[after] == '>' || xml[after] == '/' ||
                                  xml[after] == '\t' || xml[after] == '\n' || xml[after] == '\r');
}

}  // namespace

void applyXlsxCellTypes(std::string_view content, SheetValues& values) {
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(content.data()),
                                          content.size());
    orcus::zip_archive archive(&stream);
    archive.load();
    // The views taken below, tag, ref and type among them, point into this string, so it must stay
    // alive and unchanged through the scan.
    const std::string sheet = readEntry(archive, firstSheetPart(archive));
    const std::string_view xml(sheet);

    // Cells may leave out their address ("r"): then they follow the previous one.
    int row = -1, col = -1;
    for (size_t pos = xml.find('<'); pos != std::string_view::npos; pos = xml.find('<', pos + 1)) {
        const bool isRow = startsElement(xml, pos, "row");
        if (!isRow && !startsElement(xml, pos, "c")) continue;
        const size_t tagEnd = xml.find('>', pos);
        if (tagEnd == std::string_view::npos) break;
        const std::string_view tag = xml.substr(pos, tagEnd - pos);
        const std::string_view ref = attribute(tag, "r");
        if (isRow) {
            // Row numbers in the file start at 1, here at 0. The column goes back to -1 so that a
            // first cell without an address lands in column 0.
            row = ref.empty() ? row + 1 : std::stoi(std::string(ref)) - 1;
            col = -1;
            continue;
        }
        if (ref.empty()) {
            ++col;
        } else {
            const CellAddress address = parseCellAddress(ref);
            row = address.row;
            col = address.col;
        }
        const std::string_view type = attribute(tag, "t");
        // The tag was cut before its '>', so a self-closing cell ends in a slash. It has no </c>
        // of its own, and a search for one would run into a later cell.
        const bool empty = tag.back() == '/';
        if (type == "inlineStr") {
            if (empty) continue;
            const size_t cellEnd = xml.find("</c>", tagEnd);
            if (cellEnd == std::string_view::npos) throw std::runtime_error("an unclosed cell");
            values.set(row, col, inlineText(xml.substr(tagEnd + 1, cellEnd - tagEnd - 1)));
            // Going on from the closing tag skips the string's own markup.
            pos = cellEnd;
            continue;
        }
        if (type == "e") {
            // The cell is refused whatever its cached text says, and even without one.
            values.set(row, col, SheetValues::Refused{"an error value"});
        } else if (type == "b" && !empty) {
            const size_t cellEnd = xml.find("</c>", tagEnd);
            const size_t v = xml.find("<v>", tagEnd);
            // The bound keeps a cell without a value from taking the <v> of a later one. The flag
            // is the character right after <v>: 1 is true, anything else false.
            if (v != std::string_view::npos && v < cellEnd) values.set(row, col, xml[v + 3] == '1');
        }
        pos = tagEnd;
    }
}

}  // namespace korslenta
