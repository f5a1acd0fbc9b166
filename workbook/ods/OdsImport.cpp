// Reads OpenDocument spreadsheets (.ods): the first table's cell values.
#include "workbook/ods/OdsImport.h"

#include <QDate>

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

constexpr QStringView kOffice = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr QStringView kTable = u"urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr QStringView kText = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr QStringView kDrawing = u"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr QStringView kCalcExtension =
    u"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

[[noreturn]] void broken(const QString& what) {
    throw WorkbookError::damaged(what);
}

// A repeat count as written; a count beyond a worksheet still only moves the cursor.
std::int64_t repeatOf(const XmlPart& xml, QStringView attribute) {
    const QStringView text = xml.attribute(attribute, kTable);
    if (text.isEmpty()) return 1;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < 1 || n > (std::int64_t(1) << 32))
        broken(QStringLiteral("число повторений «%1»").arg(text));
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

bool isBlank(QChar ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r';
}

struct Cell {
    QString valueType;
    QString value;  // office:value, date-value, time-value or boolean-value
    QString stringValue;
    bool hasStringValue = false;
    bool error = false;
    QString text;  // the paragraphs
};

class TableReader {
public:
    explicit TableReader(const ValueTextFormat& format) : format_(format) {}

    WorkbookGrid read(XmlPart& xml) {
        findFirstTable(xml);
        for (int depth = 1; depth > 0;) {
            const auto token = xml.next();
            if (token == QXmlStreamReader::EndDocument)
                broken(QStringLiteral("таблица обрывается"));
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (xml.is(kTable, u"table-row")) endRow();
                continue;
            }
            if (token != QXmlStreamReader::StartElement) continue;
            ++depth;
            if (xml.is(kTable, u"table-row")) {
                rowRepeat_ = repeatOf(xml, u"number-rows-repeated");
                col_ = 0;
                rowCells_.clear();
            } else if (xml.is(kTable, u"table-cell") || xml.is(kTable, u"covered-table-cell")) {
                readCell(xml);
                --depth;  // readCell consumed the end element
            }
        }
        return grid_.finish();
    }

private:
    static void findFirstTable(XmlPart& xml) {
        for (;;) {
            const auto token = xml.next();
            if (token == QXmlStreamReader::EndDocument)
                throw WorkbookError::notAWorkbook(QStringLiteral("в документе нет таблицы"));
            if (token == QXmlStreamReader::StartElement && xml.is(kTable, u"table")) return;
        }
    }

    void readCell(XmlPart& xml) {
        const std::int64_t repeat = repeatOf(xml, u"number-columns-repeated");
        Cell cell;
        for (const QXmlStreamAttribute& a : xml.xml().attributes()) {
            const QStringView name = a.name();
            if (a.namespaceUri() == kOffice) {
                if (name == u"value-type") {
                    cell.valueType = a.value().toString();
                } else if (name == u"value" || name == u"date-value" || name == u"time-value" ||
                           name == u"boolean-value") {
                    cell.value = a.value().toString();
                } else if (name == u"string-value") {
                    cell.stringValue = a.value().toString();
                    cell.hasStringValue = true;
                }
            } else if (a.namespaceUri() == kCalcExtension && name == u"value-type") {
                cell.error = a.value() == u"error";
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
    static void readParagraphs(XmlPart& xml, QString& text) {
        int paragraphs = 0;
        bool blank = true;  // the last character was a collapsing blank, or none yet
        for (int depth = 1; depth > 0;) {
            const auto token = xml.next();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
                continue;
            }
            if (token == QXmlStreamReader::Characters && paragraphs > 0) {
                const QStringView chars = xml.xml().text();
                for (qsizetype i = 0; i < chars.size();) {
                    qsizetype end = i;
                    while (end < chars.size() && !isBlank(chars[end])) ++end;
                    if (end > i) {
                        text += chars.mid(i, end - i);
                        blank = false;
                    }
                    if (end < chars.size()) {
                        if (!blank) text += u' ';
                        blank = true;
                        ++end;
                    }
                    i = end;
                }
                continue;
            }
            if (token != QXmlStreamReader::StartElement) continue;
            // Comments and drawings anchored in the cell hold paragraphs of their own.
            if (xml.is(kOffice, u"annotation") || xml.xml().namespaceUri() == kDrawing) {
                xml.skipElement();
                continue;
            }
            ++depth;
            if (xml.is(kText, u"p") || xml.is(kText, u"h")) {
                if (paragraphs++ > 0) text += u'\n';
                blank = true;
            } else if (xml.is(kText, u"s")) {
                const QStringView c = xml.attribute(u"c", kText);
                const int count = c.isEmpty() ? 1 : c.toInt();
                if (count < 0 || count > 65535)
                    broken(QStringLiteral("число пробелов «%1»").arg(c));
                text += QString(count, u' ');
                blank = false;
            } else if (xml.is(kText, u"tab")) {
                text += u'\t';
                blank = false;
            } else if (xml.is(kText, u"line-break")) {
                text += u'\n';
                blank = false;
            }
        }
    }

    QString textOf(const Cell& cell) const {
        const QString& type = cell.valueType;
        if (cell.error)
            throw WorkbookError::errorValue(int(std::min<std::int64_t>(row_, kWorksheetRows)),
                                            int(std::min<std::int64_t>(col_, kWorksheetCols)),
                                            cell.text);
        if (type.isEmpty() || type == u"string")
            return cell.hasStringValue ? cell.stringValue : cell.text;
        bool ok = false;
        if (type == u"float" || type == u"percentage" || type == u"currency") {
            const double number = QStringView(cell.value).trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(number))
                broken(QStringLiteral("значение «%1» не число").arg(cell.value));
            return numberText(number, format_);
        }
        if (type == u"boolean") {
            if (cell.value == u"true") return booleanText(true);
            if (cell.value == u"false") return booleanText(false);
            broken(QStringLiteral("значение «%1» не логическое").arg(cell.value));
        }
        if (type == u"date") {
            try {
                return isoDateTimeText(QStringView(cell.value).trimmed(), format_);
            } catch (const std::domain_error&) {
                broken(QStringLiteral("значение «%1» не дата").arg(cell.value));
            }
        }
        if (type == u"time") {
            double days = 0;
            if (!durationDays(QStringView(cell.value).trimmed(), days))
                broken(QStringLiteral("значение «%1» не время").arg(cell.value));
            return cellNumberText(days, true, QDate(1899, 12, 30), format_);
        }
        if (type == u"void") return {};
        broken(QStringLiteral("неизвестный тип значения «%1»").arg(type));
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
};

}  // namespace

WorkbookGrid readOds(const ZipArchive& package, const ValueTextFormat& format) {
    const ZipArchive::Entry* content = package.find("content.xml");
    if (!content) throw WorkbookError::damaged(QStringLiteral("нет части content.xml"));
    XmlPart xml(package, *content);
    return TableReader(format).read(xml);
}

}  // namespace korslenta
