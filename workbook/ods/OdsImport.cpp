// Reads OpenDocument spreadsheets (.ods): the first table's cell values.
#include "workbook/ods/OdsImport.h"

#include <QDate>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "workbook/CellReference.h"
#include "workbook/GridBuilder.h"
#include "workbook/RepeatedTexts.h"
#include "workbook/WorkbookError.h"
#include "workbook/zip/XmlPart.h"
#include "workbook/zip/ZipArchive.h"

namespace korslenta {

namespace {

// Turns the content.xml part of an OpenDocument package into a grid of texts in one streaming
// pass. readOds opens the part and gives it to TableReader, whose start, text and end callbacks
// follow the nesting with two depth counters. A cell's attributes and paragraphs gather in one
// reused Cell. When the cell closes, textOf picks its text by value type; when the row closes, the
// row's texts go to the grid once per repeat. Positions advance by the repeat counts, so empty
// stretches are only added to the cursor.
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kDrawing = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kCalcExtension =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

QString utf16(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The whole text has to be consumed: "12" passes, "12abc" and "" do not. On failure the value may
// already hold the leading digits (12 here), so a caller must not use it.
template <class Number>
bool parsed(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A repeat count as written; a count beyond a worksheet still only moves the cursor.
std::int64_t repeatOf(std::string_view text) {
    // An absent attribute arrives as empty text and means a single row or cell.
    if (text.empty()) return 1;
    std::int64_t n = 0;
    // Zero or a negative count would leave the cursor in place or move it back. The bound of 2^32
    // keeps the 64-bit positions far from overflow even after many large repeats.
    if (!parsed(text, n) || n < 1 || n > (std::int64_t(1) << 32))
        broken(QStringLiteral("число повторений «%1»").arg(utf16(text)));
    return n;
}

// "PT10H30M05.5S" (a duration; LibreOffice writes times of day this way) in days.
bool durationDays(QStringView text, double& days) {
    // Only hours, minutes and seconds are taken; a duration with a date part, such as "P1D", is
    // refused here.
    if (!text.startsWith(u"PT") && !text.startsWith(u"-PT")) return false;
    const bool negative = text.startsWith(u'-');
    text = text.mid(negative ? 3 : 2);
    double seconds = 0;
    while (!text.isEmpty()) {
        qsizetype i = 0;
        while (i < text.size() && (text[i].isDigit() || text[i] == u'.')) ++i;
        // A unit without a number before it, or a number without a unit after it, makes the
        // duration invalid.
        if (i == 0 || i == text.size()) return false;
        bool ok = false;
        const double n = text.left(i).toDouble(&ok);
        if (!ok) return false;
        const char16_t unit = text[i].unicode();
        // An unknown unit adds a hugely negative amount, so the sum falls below zero and the check
        // after the loop refuses the text.
        seconds += unit == u'H' ? n * 3600 : unit == u'M' ? n * 60 : unit == u'S' ? n : -1e300;
        text = text.mid(i + 1);
    }
    if (seconds < 0 || !std::isfinite(seconds)) return false;
    // "PT10H30M05.5S" gives 36000 + 1800 + 5.5 = 37805.5 seconds, about 0.43756 days. Hours are
    // not capped at 24: "PT36H" gives 1.5.
    days = (negative ? -seconds : seconds) / 86400;
    return true;
}

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// A finite number written in plain ASCII ("12.5", "-3", "1E-05"); anything else takes the
// general way through QString.
bool plainNumber(std::string_view text, double& number) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // std::from_chars accepts a minus but no leading plus, so the plus is removed first. A second
    // sign is refused, since "+-3" would otherwise be read as -3.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-')) return false;
    }
    // std::from_chars also reads "inf" and "nan", which are no cell values; isfinite turns them
    // away.
    return parsed(text, number) && std::isfinite(number);
}

// What office:value-type says, told apart once a cell.
enum class ValueType { Text, Number, Boolean, Date, Time, Void, Unknown };

ValueType valueTypeOf(std::string_view type) {
    // A type written as empty counts as text, the same as the default a cell without the attribute
    // keeps.
    if (type.empty() || type == "string") return ValueType::Text;
    if (type == "float" || type == "percentage" || type == "currency") return ValueType::Number;
    if (type == "boolean") return ValueType::Boolean;
    if (type == "date") return ValueType::Date;
    if (type == "time") return ValueType::Time;
    if (type == "void") return ValueType::Void;
    return ValueType::Unknown;
}

struct Cell {
    ValueType type = ValueType::Text;
    std::string valueType;  // as written, for a type no writer uses
    std::string value;      // office:value, date-value, time-value or boolean-value
    QString stringValue;
    bool hasStringValue = false;
    bool error = false;
    std::string text;  // the paragraphs
};

// The names the reader compares with, as the part's parser holds them.
struct OdsNames {
    XmlName office, table, text, drawing, calcExtension;
    XmlName tableElement, tableRow, tableCell, coveredTableCell, annotation, p, h, s, tab,
        lineBreak;
    XmlName rowsRepeated, columnsRepeated, valueType, value, dateValue, timeValue, booleanValue,
        stringValue, c;

    explicit OdsNames(const XmlPart& xml)
        : office(xml.name(kOffice)),
          table(xml.name(kTable)),
          text(xml.name(kText)),
          drawing(xml.name(kDrawing)),
          calcExtension(xml.name(kCalcExtension)),
          tableElement(xml.name("table")),
          tableRow(xml.name("table-row")),
          tableCell(xml.name("table-cell")),
          coveredTableCell(xml.name("covered-table-cell")),
          annotation(xml.name("annotation")),
          p(xml.name("p")),
          h(xml.name("h")),
          s(xml.name("s")),
          tab(xml.name("tab")),
          lineBreak(xml.name("line-break")),
          rowsRepeated(xml.name("number-rows-repeated")),
          columnsRepeated(xml.name("number-columns-repeated")),
          valueType(xml.name("value-type")),
          value(xml.name("value")),
          dateValue(xml.name("date-value")),
          timeValue(xml.name("time-value")),
          booleanValue(xml.name("boolean-value")),
          stringValue(xml.name("string-value")),
          c(xml.name("c")) {}
};

// The first table, handed its elements as the parser meets them.
class TableReader : public XmlHandler {
public:
    // The part and the format are held by reference and must outlive the reader. The names come
    // from the same part that later delivers the elements, so the two can be compared.
    TableReader(XmlPart& xml, const ValueTextFormat& format)
        : xml_(xml), names_(xml), format_(format) {}

    WorkbookGrid read() {
        xml_.read(*this);
        // The order of the checks picks the message: no table at all, then input that ended inside
        // a cell, then inside the table. After a complete table both depths are back at 0.
        if (!inTable_) throw WorkbookError::notAWorkbook(QStringLiteral("в документе нет таблицы"));
        if (cellDepth_ > 0) broken(QStringLiteral("ячейка обрывается"));
        if (depth_ > 0) broken(QStringLiteral("таблица обрывается"));
        return grid_.finish();
    }

    void start(const XmlElement& element) override {
        if (!inTable_) {
            // inTable_ is never reset, so a later table cannot start the reading again.
            if (element.is(names_.table, names_.tableElement)) inTable_ = true, depth_ = 1;
            return;
        }
        // Everything below a cell goes to startInCell, so the rows and cells of a table nested
        // there are not taken for the sheet's own.
        if (cellDepth_ > 0) {
            startInCell(element);
            return;
        }
        // Elements with no branch below, such as groups around rows, still count, so that their
        // end tags balance and rows are found at whatever depth they lie.
        ++depth_;
        if (element.is(names_.table, names_.tableRow)) {
            rowRepeat_ = repeatOf(element.attribute(names_.rowsRepeated, names_.table));
            col_ = 0;
            rowCells_.clear();
        } else if (element.is(names_.table, names_.tableCell) ||
                   element.is(names_.table, names_.coveredTableCell)) {
            // Covered cells take the same path as ordinary ones: they occupy their columns and
            // keep a value of their own if they have one.
            startCell(element);
            cellDepth_ = 1;
        }
    }

    void end(XmlName ns, XmlName name) override {
        // End tags before the table opens or after it has closed must not push the depth below
        // zero.
        if (!inTable_ || depth_ == 0) return;
        --depth_;
        if (cellDepth_ > 0) {
            if (--cellDepth_ == 0) endCell();
        } else if (depth_ == 0) {
            xml_.stop();  // the first table is the sheet
        } else if (name == names_.tableRow && ns == names_.table) {
            endRow();
        }
    }

    // The cell's paragraphs: runs of blanks collapse to one, a paragraph's leading blanks go, as
    // the format says.
    void text(std::string_view chars) override {
        // Characters before the cell's first paragraph are layout of the XML, not content.
        if (cellDepth_ == 0 || paragraphs_ == 0 || !paragraphsNeeded_) return;
        std::string& text = cell_.text;
        // With blank_ true at the start, "  a  b" becomes "a b": the leading blanks add nothing
        // and the run between the letters adds one space. blank_ lives outside the call, so a run
        // split over two calls still gives one space.
        for (size_t i = 0; i < chars.size();) {
            size_t end = i;
            while (end < chars.size() && !isBlank(chars[end])) ++end;
            if (end > i) {
                text += chars.substr(i, end - i);
                blank_ = false;
            }
            if (end < chars.size()) {
                if (!blank_) text += ' ';
                blank_ = true;
                ++end;
            }
            i = end;
        }
    }

private:
    void startCell(const XmlElement& element) {
        repeat_ = repeatOf(element.attribute(names_.columnsRepeated, names_.table));
        // One cell's buffers serve them all, keeping their room from cell to cell.
        Cell& cell = cell_;
        cell.type = ValueType::Text;
        cell.value.clear();
        cell.stringValue.clear();
        cell.hasStringValue = cell.error = false;
        cell.text.clear();
        paragraphs_ = 0;
        blank_ = true;
        for (int i = 0; i < element.attributeCount(); ++i) {
            const XmlName ns = element.attributeNs(i);
            const XmlName name = element.attributeName(i);
            if (ns == names_.office) {
                if (name == names_.valueType) {
                    const std::string_view type = element.attributeValue(i);
                    cell.type = valueTypeOf(type);
                    // startCell does not clear this string, so it may be left from an earlier
                    // cell. Only the Unknown branch of textOf reads it, and that type always sets
                    // it here.
                    if (cell.type == ValueType::Unknown) cell.valueType = type;
                } else if (name == names_.value || name == names_.dateValue ||
                           name == names_.timeValue || name == names_.booleanValue) {
                    // The value attributes share one buffer; the cell's type, which may come
                    // before or after them, decides later how it is read.
                    cell.value = element.attributeValue(i);
                } else if (name == names_.stringValue) {
                    cell.stringValue = utf16(element.attributeValue(i));
                    cell.hasStringValue = true;
                }
            } else if (ns == names_.calcExtension && name == names_.valueType) {
                cell.error = element.attributeValue(i) == "error";
            }
        }
        // A value of its own is the cell's text; the paragraphs then only show it.
        paragraphsNeeded_ = cell.error || (cell.type == ValueType::Text && !cell.hasStringValue);
    }

    // Inside a cell: text:s, text:tab and text:line-break give the characters they stand for.
    // Annotations and drawings are not the cell's text.
    void startInCell(const XmlElement& element) {
        // Comments and drawings anchored in the cell hold paragraphs of their own.
        if (element.is(names_.office, names_.annotation) || element.ns == names_.drawing) {
            // Returns before either depth is raised, so the skipped element must not reach end()
            // either, or the counters would go out of step.
            xml_.skipElement();
            return;
        }
        ++depth_;
        ++cellDepth_;
        std::string& text = cell_.text;
        if (element.is(names_.text, names_.p) || element.is(names_.text, names_.h)) {
            // Empty paragraphs count too: "a", an empty one and "b" give "a", two line breaks and
            // "b".
            if (paragraphs_++ > 0) text += '\n';
            blank_ = true;
        } else if (element.is(names_.text, names_.s)) {
            const std::string_view c = element.attribute(names_.c, names_.text);
            int count = 1;
            // A failed parse may have left leading digits in count, so it is overwritten with a
            // value the range check refuses.
            if (!c.empty() && !parsed(c, count)) count = -1;
            if (count < 0 || count > 65535)
                broken(QStringLiteral("число пробелов «%1»").arg(utf16(c)));
            // Appended directly, past the collapsing in text(), so three spaces stay three.
            // Clearing blank_ lets an ordinary blank after them count as well.
            text.append(size_t(count), ' ');
            blank_ = false;
        } else if (element.is(names_.text, names_.tab)) {
            text += '\t';
            blank_ = false;
        } else if (element.is(names_.text, names_.lineBreak)) {
            text += '\n';
            blank_ = false;
        }
    }

    void endCell() {
        QString text = textOf(cell_);
        if (!text.isEmpty()) {
            // Checked for the last repeated column before anything is stored, so a huge repeat of
            // a filled cell fails here instead of filling memory.
            grid_.checkRoom(row_, col_ + repeat_ - 1);
            // Moved where it can be: copying a text is an atomic count up and down again.
            for (std::int64_t i = 0; i + 1 < repeat_; ++i) rowCells_.emplace_back(col_ + i, text);
            rowCells_.emplace_back(col_ + repeat_ - 1, std::move(text));
        }
        // Advances for empty cells too. A cell at column 2 repeated 3 times fills columns 2, 3 and
        // 4, and the next one starts at 5.
        col_ += repeat_;
    }

    // Numbers are tried the cheap ways first and fall through to the general one, which also
    // reports bad values. The calls to broken have no return after them, so this method relies on
    // their not coming back.
    QString textOf(const Cell& cell) {
        const ValueType type = cell.type;
        if (type == ValueType::Number) {
            // Most cells: plain digits, often already their text, read without a detour through
            // UTF-16.
            if (!cell.error) {
                QString text =
                    numbers_(cell.value, [&] { return decimalNumberText(cell.value, format_); });
                // A null text means no result from this way; the value is then read as a double.
                if (!text.isNull()) return text;
            }
            double number = 0;
            if (!cell.error && plainNumber(cell.value, number)) return numberText(number, format_);
        }
        const QString value = utf16(cell.value).trimmed();
        // Comes before the types are told apart, so an error fails the read whatever type the cell
        // declares. Row and column are capped before narrowing to int, because empty repeats can
        // carry them far past the worksheet.
        if (cell.error)
            throw WorkbookError::errorValue(int(std::min<std::int64_t>(row_, kWorksheetRows)),
                                            int(std::min<std::int64_t>(col_, kWorksheetCols)),
                                            utf16(cell.text));
        if (type == ValueType::Text)
            return cell.hasStringValue ? cell.stringValue : utf16(cell.text);
        if (type == ValueType::Number) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok || !std::isfinite(number))
                broken(QStringLiteral("значение «%1» не число").arg(value));
            return numberText(number, format_);
        }
        if (type == ValueType::Boolean) {
            if (cell.value == "true") return booleanText(true);
            if (cell.value == "false") return booleanText(false);
            broken(QStringLiteral("значение «%1» не логическое").arg(value));
        }
        if (type == ValueType::Date) {
            try {
                // The date conversion reports bad input as std::domain_error, which is turned into
                // this reader's own error naming the value.
                return isoDateTimeText(value, format_);
            } catch (const std::domain_error&) {
                broken(QStringLiteral("значение «%1» не дата").arg(value));
            }
        }
        if (type == ValueType::Time) {
            double days = 0;
            if (!durationDays(value, days))
                broken(QStringLiteral("значение «%1» не время").arg(value));
            // The time goes on as a fraction of a day counted from 1899-12-30, the usual day zero
            // of spreadsheet serial numbers.
            return cellNumberText(days, true, QDate(1899, 12, 30), format_);
        }
        if (type == ValueType::Void) return {};
        broken(QStringLiteral("неизвестный тип значения «%1»").arg(utf16(cell.valueType)));
    }

    void endRow() {
        if (!rowCells_.empty()) {
            // The whole repeated block must fit before a row of it is stored.
            grid_.checkRoom(row_ + rowRepeat_ - 1, rowCells_.back().first);
            // The repeats before the last copy the texts and the last one moves them, so it has to
            // come last. With row_ 4 and 3 repeats, rows 4 and 5 get copies, row 6 the originals,
            // and row_ becomes 7.
            for (std::int64_t i = 0; i + 1 < rowRepeat_; ++i)
                for (const auto& [col, text] : rowCells_) grid_.put(row_ + i, col, text);
            for (auto& [col, text] : rowCells_)
                grid_.put(row_ + rowRepeat_ - 1, col, std::move(text));
        }
        // Also done for a row without texts, which keeps the rows after a long empty stretch in
        // their places.
        row_ += rowRepeat_;
        rowCells_.clear();
    }

    XmlPart& xml_;
    const OdsNames names_;
    const ValueTextFormat& format_;
    RepeatedTexts numbers_;
    GridBuilder grid_;
    bool inTable_ = false;
    int depth_ = 0;      // of elements open inside the table, the table itself counted
    int cellDepth_ = 0;  // of elements open inside the cell, the cell itself counted
    // The position of the next row; it may pass the worksheet's end, since room is checked only
    // when there is text to store.
    std::int64_t row_ = 0;
    std::int64_t col_ = 0;
    std::int64_t rowRepeat_ = 1;
    std::int64_t repeat_ = 1;  // the cell's
    // The open row's non-empty texts by column, in ascending order because col_ only grows within
    // a row; endRow relies on this when it takes the last entry as the widest.
    std::vector<std::pair<std::int64_t, QString>> rowCells_;
    Cell cell_;
    // Paragraphs begun in the current cell; while it is 0, text() drops characters.
    int paragraphs_ = 0;
    bool paragraphsNeeded_ = true;
    bool blank_ = true;  // the last character was a collapsing blank, or none yet
};

}  // namespace

// The package must contain content.xml, or it is reported as damaged. The part and the reader live
// only for this call; the returned grid is all that remains.
WorkbookGrid readOds(const ZipArchive& package, const ValueTextFormat& format) {
    const ZipArchive::Entry* content = package.find("content.xml");
    if (!content) throw WorkbookError::damaged(QStringLiteral("нет части content.xml"));
    XmlPart xml(package, *content);
    return TableReader(xml, format).read();
}

}  // namespace korslenta
