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
#include "workbook/WorkbookError.h"
#include "workbook/zip/XmlPart.h"
#include "workbook/zip/ZipArchive.h"

namespace korslenta {

namespace {

using Event = XmlPart::Event;

constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kDrawing = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view kCalcExtension =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

QString utf16(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

template <class Number>
bool parsed(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A repeat count as written; a count beyond a worksheet still only moves the cursor.
std::int64_t repeatOf(const XmlPart& xml, std::string_view attribute) {
    const std::string_view text = xml.attribute(attribute, kTable);
    if (text.empty()) return 1;
    std::int64_t n = 0;
    if (!parsed(text, n) || n < 1 || n > (std::int64_t(1) << 32))
        broken(QStringLiteral("число повторений «%1»").arg(utf16(text)));
    return n;
}

// "PT10H30M05.5S" (a duration; LibreOffice writes times of day this way) in days.
bool durationDays(QStringView text, double& days) {
    if (!text.startsWith(u"PT") && !text.startsWith(u"-PT")) return false;
    const bool negative = text.startsWith(u'-');
    text = text.mid(negative ? 3 : 2);
    double seconds = 0;
    while (!text.isEmpty()) {
        qsizetype i = 0;
        while (i < text.size() && (text[i].isDigit() || text[i] == u'.')) ++i;
        if (i == 0 || i == text.size()) return false;
        bool ok = false;
        const double n = text.left(i).toDouble(&ok);
        if (!ok) return false;
        const char16_t unit = text[i].unicode();
        seconds += unit == u'H' ? n * 3600 : unit == u'M' ? n * 60 : unit == u'S' ? n : -1e300;
        text = text.mid(i + 1);
    }
    if (seconds < 0 || !std::isfinite(seconds)) return false;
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
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-')) return false;
    }
    return parsed(text, number) && std::isfinite(number);
}

struct Cell {
    std::string valueType;
    std::string value;  // office:value, date-value, time-value or boolean-value
    QString stringValue;
    bool hasStringValue = false;
    bool error = false;
    std::string text;  // the paragraphs
};

class TableReader {
public:
    explicit TableReader(const ValueTextFormat& format) : format_(format) {}

    WorkbookGrid read(XmlPart& xml) {
        findFirstTable(xml);
        for (int depth = 1; depth > 0;) {
            const Event event = xml.next();
            if (event == Event::EndOfPart) broken(QStringLiteral("таблица обрывается"));
            if (event == Event::End) {
                --depth;
                if (xml.is(kTable, "table-row")) endRow();
                continue;
            }
            if (event != Event::Start) continue;
            ++depth;
            if (xml.is(kTable, "table-row")) {
                rowRepeat_ = repeatOf(xml, "number-rows-repeated");
                col_ = 0;
                rowCells_.clear();
            } else if (xml.is(kTable, "table-cell") || xml.is(kTable, "covered-table-cell")) {
                readCell(xml);
                --depth;  // readCell consumed the end element
            }
        }
        return grid_.finish();
    }

private:
    static void findFirstTable(XmlPart& xml) {
        for (;;) {
            const Event event = xml.next();
            if (event == Event::EndOfPart)
                throw WorkbookError::notAWorkbook(QStringLiteral("в документе нет таблицы"));
            if (event == Event::Start && xml.is(kTable, "table")) return;
        }
    }

    void readCell(XmlPart& xml) {
        const std::int64_t repeat = repeatOf(xml, "number-columns-repeated");
        // One cell's buffers serve them all, keeping their room from cell to cell.
        Cell& cell = cell_;
        cell.valueType.clear();
        cell.value.clear();
        cell.stringValue.clear();
        cell.hasStringValue = cell.error = false;
        cell.text.clear();
        for (const XmlPart::Attribute& a : xml.attributes()) {
            const std::string_view name = a.name;
            if (a.ns == kOffice) {
                if (name == "value-type") {
                    cell.valueType = a.value;
                } else if (name == "value" || name == "date-value" || name == "time-value" ||
                           name == "boolean-value") {
                    cell.value = a.value;
                } else if (name == "string-value") {
                    cell.stringValue = utf16(a.value);
                    cell.hasStringValue = true;
                }
            } else if (a.ns == kCalcExtension && name == "value-type") {
                cell.error = a.value == "error";
            }
        }
        readParagraphs(xml, cell.text);
        QString text = textOf(cell);
        if (!text.isEmpty()) {
            grid_.checkRoom(row_, col_ + repeat - 1);
            for (std::int64_t i = 0; i < repeat; ++i) rowCells_.emplace_back(col_ + i, text);
        }
        col_ += repeat;
    }

    // The cell's paragraphs up to its end element: runs of blanks collapse to one, a paragraph's
    // leading blanks go, as the format says; text:s, text:tab and text:line-break give the
    // characters they stand for. Annotations and drawings are not the cell's text.
    static void readParagraphs(XmlPart& xml, std::string& text) {
        int paragraphs = 0;
        bool blank = true;  // the last character was a collapsing blank, or none yet
        for (int depth = 1; depth > 0;) {
            const Event event = xml.next();
            if (event == Event::End) {
                --depth;
                continue;
            }
            if (event == Event::Text && paragraphs > 0) {
                const std::string_view chars = xml.text();
                for (size_t i = 0; i < chars.size();) {
                    size_t end = i;
                    while (end < chars.size() && !isBlank(chars[end])) ++end;
                    if (end > i) {
                        text += chars.substr(i, end - i);
                        blank = false;
                    }
                    if (end < chars.size()) {
                        if (!blank) text += ' ';
                        blank = true;
                        ++end;
                    }
                    i = end;
                }
                continue;
            }
            if (event == Event::EndOfPart) broken(QStringLiteral("ячейка обрывается"));
            if (event != Event::Start) continue;
            // Comments and drawings anchored in the cell hold paragraphs of their own.
            if (xml.is(kOffice, "annotation") || xml.ns() == kDrawing) {
                xml.skipElement();
                continue;
            }
            ++depth;
            if (xml.is(kText, "p") || xml.is(kText, "h")) {
                if (paragraphs++ > 0) text += '\n';
                blank = true;
            } else if (xml.is(kText, "s")) {
                const std::string_view c = xml.attribute("c", kText);
                int count = 1;
                if (!c.empty() && !parsed(c, count)) count = -1;
                if (count < 0 || count > 65535)
                    broken(QStringLiteral("число пробелов «%1»").arg(utf16(c)));
                text.append(size_t(count), ' ');
                blank = false;
            } else if (xml.is(kText, "tab")) {
                text += '\t';
                blank = false;
            } else if (xml.is(kText, "line-break")) {
                text += '\n';
                blank = false;
            }
        }
    }

    QString textOf(const Cell& cell) const {
        const std::string& type = cell.valueType;
        if (type == "float" || type == "percentage" || type == "currency") {
            // Most cells: plain digits, often already their text, read without a detour through
            // UTF-16.
            if (!cell.error) {
                QString text = decimalNumberText(cell.value, format_);
                if (!text.isNull()) return text;
            }
            double number = 0;
            if (!cell.error && plainNumber(cell.value, number)) return numberText(number, format_);
        }
        const QString value = utf16(cell.value).trimmed();
        if (cell.error)
            throw WorkbookError::errorValue(int(std::min<std::int64_t>(row_, kWorksheetRows)),
                                            int(std::min<std::int64_t>(col_, kWorksheetCols)),
                                            utf16(cell.text));
        if (type.empty() || type == "string")
            return cell.hasStringValue ? cell.stringValue : utf16(cell.text);
        if (type == "float" || type == "percentage" || type == "currency") {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok || !std::isfinite(number))
                broken(QStringLiteral("значение «%1» не число").arg(value));
            return numberText(number, format_);
        }
        if (type == "boolean") {
            if (cell.value == "true") return booleanText(true);
            if (cell.value == "false") return booleanText(false);
            broken(QStringLiteral("значение «%1» не логическое").arg(value));
        }
        if (type == "date") {
            try {
                return isoDateTimeText(value, format_);
            } catch (const std::domain_error&) {
                broken(QStringLiteral("значение «%1» не дата").arg(value));
            }
        }
        if (type == "time") {
            double days = 0;
            if (!durationDays(value, days))
                broken(QStringLiteral("значение «%1» не время").arg(value));
            return cellNumberText(days, true, QDate(1899, 12, 30), format_);
        }
        if (type == "void") return {};
        broken(QStringLiteral("неизвестный тип значения «%1»").arg(utf16(type)));
    }

    void endRow() {
        if (!rowCells_.empty()) {
            // The whole repeated block must fit before a row of it is stored.
            grid_.checkRoom(row_ + rowRepeat_ - 1, rowCells_.back().first);
            for (std::int64_t i = 0; i < rowRepeat_; ++i)
                for (const auto& [col, text] : rowCells_) grid_.put(row_ + i, col, text);
        }
        row_ += rowRepeat_;
        rowCells_.clear();
    }

    const ValueTextFormat& format_;
    GridBuilder grid_;
    std::int64_t row_ = 0;
    std::int64_t col_ = 0;
    std::int64_t rowRepeat_ = 1;
    std::vector<std::pair<std::int64_t, QString>> rowCells_;
    Cell cell_;
};

}  // namespace

WorkbookGrid readOds(const ZipArchive& package, const ValueTextFormat& format) {
    const ZipArchive::Entry* content = package.find("content.xml");
    if (!content) throw WorkbookError::damaged(QStringLiteral("нет части content.xml"));
    XmlPart xml(package, *content);
    return TableReader(format).read(xml);
}

}  // namespace korslenta
