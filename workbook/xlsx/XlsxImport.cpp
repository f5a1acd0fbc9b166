// Reads Office Open XML workbooks (.xlsx, .xlsm): the first worksheet's cell values.
#include "workbook/xlsx/XlsxImport.h"

#include <QDate>
#include <QUrl>

#include <cmath>
#include <optional>
#include <vector>

#include "workbook/CellReference.h"
#include "workbook/GridBuilder.h"
#include "workbook/NumberFormats.h"
#include "workbook/WorkbookError.h"
#include "workbook/zip/XmlPart.h"
#include "workbook/zip/ZipArchive.h"

namespace korslenta {

namespace {

// Both the transitional namespaces every writer uses and the strict ones of ISO 29500.
bool isMain(QStringView ns) {
    return ns == u"http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           ns == u"http://purl.oclc.org/ooxml/spreadsheetml/main";
}
bool isRelationshipAttribute(QStringView ns) {
    return ns == u"http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
           ns == u"http://purl.oclc.org/ooxml/officeDocument/relationships";
}
constexpr QStringView kPackageRelationships =
    u"http://schemas.openxmlformats.org/package/2006/relationships";

bool startOf(const XmlPart& part, QStringView localName) {
    return part.isStart() && part.xml().name() == localName && isMain(part.xml().namespaceUri());
}
bool endOf(const XmlPart& part, QStringView localName) {
    return part.isEnd() && part.xml().name() == localName && isMain(part.xml().namespaceUri());
}

[[noreturn]] void broken(const QString& what) {
    throw WorkbookError::damaged(what);
}

// Text that XML cannot carry is written as _xHHHH_ (a UTF-16 unit in hex).
QString unescaped(QString text) {
    qsizetype at = text.indexOf(u"_x");
    if (at < 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; at >= 0; at = text.indexOf(u"_x", from)) {
        bool ok = false;
        const ushort unit = at + 7 <= text.size() && text[at + 6] == u'_'
                                ? text.mid(at + 2, 4).toUShort(&ok, 16)
                                : 0;
        if (!ok) {
            out += QStringView(text).mid(from, at + 2 - from);
            from = at + 2;
            continue;
        }
        out += QStringView(text).mid(from, at - from);
        out += QChar(unit);
        from = at + 7;
    }
    out += QStringView(text).mid(from);
    return out;
}

// ---- the package's parts -----------------------------------------------------------------

struct Relationship {
    QString id;
    QString type;
    std::string target;  // the part's name in the package
};

std::string folderOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A target relative to its source part's folder, or absolute from the package root.
std::string resolve(const std::string& sourceFolder, QStringView target) {
    const std::string decoded = QUrl::fromPercentEncoding(target.toUtf8()).toStdString();
    std::string path = decoded.starts_with('/') ? decoded.substr(1) : sourceFolder + decoded;
    std::vector<std::string> segments;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string segment = path.substr(from, slash - from);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        from = slash + 1;
    }
    std::string joined;
    for (const std::string& s : segments) joined += (joined.empty() ? "" : "/") + s;
    return joined;
}

const ZipArchive::Entry& partNamed(const ZipArchive& package, const std::string& name) {
    const ZipArchive::Entry* entry = package.find(name);
    if (!entry) broken(QStringLiteral("нет части %1").arg(QString::fromStdString(name)));
    return *entry;
}

std::vector<Relationship> relationshipsOf(const ZipArchive& package, const std::string& part) {
    const std::string folder = folderOf(part);
    const std::string name = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    std::vector<Relationship> result;
    const ZipArchive::Entry* entry = package.find(name);
    if (!entry) return result;
    XmlPart xml(package, *entry);
    while (xml.next() != QXmlStreamReader::EndDocument) {
        if (!xml.isStart() || !xml.is(kPackageRelationships, u"Relationship")) continue;
        if (xml.attribute(u"TargetMode") == u"External") continue;
        result.push_back({xml.attribute(u"Id").toString(), xml.attribute(u"Type").toString(),
                          resolve(folder, xml.attribute(u"Target"))});
    }
    return result;
}

const Relationship* ofType(const std::vector<Relationship>& list, QStringView typeEnd) {
    for (const Relationship& r : list)
        if (r.type.endsWith(typeEnd)) return &r;
    return nullptr;
}

struct WorkbookPart {
    QDate dateOrigin{1899, 12, 30};
    std::string sheet;
    std::vector<Relationship> relationships;
};

WorkbookPart readWorkbookPart(const ZipArchive& package) {
    const std::vector<Relationship> packageRelationships = relationshipsOf(package, "");
    const Relationship* document = ofType(packageRelationships, u"/officeDocument");
    if (!document) throw WorkbookError::notAWorkbook(QStringLiteral("в пакете нет документа"));
    WorkbookPart result;
    const std::string name = document->target;
    result.relationships = relationshipsOf(package, name);
    XmlPart xml(package, partNamed(package, name));
    std::vector<QString> sheetIds;
    bool root = true;
    while (xml.next() != QXmlStreamReader::EndDocument) {
        if (!xml.isStart()) continue;
        if (root && !startOf(xml, u"workbook"))
            throw WorkbookError::notAWorkbook(QStringLiteral("пакет не является книгой"));
        root = false;
        if (startOf(xml, u"workbookPr")) {
            const QStringView date1904 = xml.attribute(u"date1904");
            if (date1904 == u"1" || date1904 == u"true") result.dateOrigin = QDate(1904, 1, 1);
        } else if (startOf(xml, u"sheet")) {
            for (const QXmlStreamAttribute& a : xml.xml().attributes())
                if (a.name() == u"id" && isRelationshipAttribute(a.namespaceUri()))
                    sheetIds.push_back(a.value().toString());
        }
    }
    // The first worksheet in the workbook's order: chart and macro sheets are passed over.
    for (const QString& id : sheetIds)
        for (const Relationship& r : result.relationships)
            if (r.id == id && r.type.endsWith(u"/worksheet")) {
                result.sheet = r.target;
                return result;
            }
    throw WorkbookError::notAWorkbook(QStringLiteral("в книге нет рабочего листа"));
}

// Whether each cell format (by its index in cellXfs) shows numbers as dates or times.
std::vector<bool> readDateStyles(const ZipArchive& package, const WorkbookPart& workbook) {
    std::vector<bool> dateStyles;
    const Relationship* styles = ofType(workbook.relationships, u"/styles");
    if (!styles || !package.find(styles->target)) return dateStyles;
    XmlPart xml(package, partNamed(package, styles->target));
    std::vector<std::pair<unsigned, bool>> customFormats;
    bool inCellXfs = false;
    auto isDate = [&](unsigned id) {
        for (const auto& [customId, date] : customFormats)
            if (customId == id) return date;
        return isBuiltinDateFormat(id);
    };
    while (xml.next() != QXmlStreamReader::EndDocument) {
        if (startOf(xml, u"numFmt")) {
            customFormats.emplace_back(
                xml.attribute(u"numFmtId").toUInt(),
                isDateFormatCode(xml.attribute(u"formatCode").toUtf8().toStdString()));
        } else if (startOf(xml, u"cellXfs")) {
            inCellXfs = true;
        } else if (endOf(xml, u"cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && startOf(xml, u"xf")) {
            dateStyles.push_back(isDate(xml.attribute(u"numFmtId").toUInt()));
        }
    }
    return dateStyles;
}

// The texts of the shared string table: plain or in rich-text runs; phonetic readings (rPh)
// are not part of the text.
std::vector<QString> readSharedStrings(const ZipArchive& package, const WorkbookPart& workbook) {
    std::vector<QString> strings;
    const Relationship* shared = ofType(workbook.relationships, u"/sharedStrings");
    if (!shared || !package.find(shared->target)) return strings;
    XmlPart xml(package, partNamed(package, shared->target));
    QString text;
    bool inItem = false, inText = false;
    while (xml.next() != QXmlStreamReader::EndDocument) {
        if (startOf(xml, u"si")) {
            inItem = true;
            text.clear();
        } else if (endOf(xml, u"si")) {
            inItem = false;
            strings.push_back(unescaped(text));
        } else if (inItem && startOf(xml, u"rPh")) {
            xml.skipElement();
        } else if (inItem && startOf(xml, u"t")) {
            inText = true;
        } else if (endOf(xml, u"t")) {
            inText = false;
        } else if (inText && xml.xml().tokenType() == QXmlStreamReader::Characters) {
            text += xml.xml().text();
        }
    }
    return strings;
}

// ---- the worksheet -----------------------------------------------------------------------

struct Cell {
    std::int64_t row = 0;
    std::int64_t col = 0;
    QString type;
    int style = 0;
    bool hasValue = false;
    bool hasFormula = false;
    QString value;    // <v>
    QString inline_;  // <is>
};

class SheetReader {
public:
    SheetReader(const WorkbookPart& workbook, std::vector<bool> dateStyles,
                std::vector<QString> sharedStrings, const ValueTextFormat& format)
        : origin_(workbook.dateOrigin),
          dateStyles_(std::move(dateStyles)),
          strings_(std::move(sharedStrings)),
          format_(format) {}

    WorkbookGrid read(XmlPart& xml) {
        std::int64_t row = -1, nextCol = 0;
        enum class Into { Nothing, Value, InlineText } into = Into::Nothing;
        bool inCell = false, inInline = false;
        Cell cell;
        for (;;) {
            const auto token = xml.next();
            if (token == QXmlStreamReader::EndDocument) break;
            if (token == QXmlStreamReader::Characters) {
                if (into == Into::Value) cell.value += xml.xml().text();
                if (into == Into::InlineText) cell.inline_ += xml.xml().text();
                continue;
            }
            if (token == QXmlStreamReader::StartElement) {
                if (!isMain(xml.xml().namespaceUri())) continue;
                const QStringView name = xml.xml().name();
                if (name == u"row") {
                    const QStringView r = xml.attribute(u"r");
                    bool ok = true;
                    row = r.isEmpty() ? row + 1 : r.toLongLong(&ok) - 1;
                    if (!ok || row < 0) broken(QStringLiteral("строка с номером «%1»").arg(r));
                    nextCol = 0;
                } else if (name == u"c") {
                    startCell(xml, cell, row, nextCol);
                    inCell = true;
                } else if (inCell && name == u"v") {
                    cell.hasValue = true;
                    into = Into::Value;
                } else if (inCell && name == u"f") {
                    cell.hasFormula = true;
                } else if (inCell && name == u"is") {
                    inInline = true;
                } else if (inInline && name == u"rPh") {
                    xml.skipElement();
                } else if (inInline && name == u"t") {
                    into = Into::InlineText;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (!isMain(xml.xml().namespaceUri())) continue;
                const QStringView name = xml.xml().name();
                if (name == u"sheetData") break;  // the rest of the sheet holds no values
                if (name == u"v" || name == u"t") {
                    into = Into::Nothing;
                } else if (name == u"is") {
                    inInline = false;
                } else if (name == u"c" && inCell) {
                    inCell = false;
                    nextCol = cell.col + 1;
                    grid_.put(cell.row, cell.col, textOf(cell));
                }
            }
        }
        return grid_.finish();
    }

private:
    void startCell(const XmlPart& xml, Cell& cell, std::int64_t row, std::int64_t nextCol) {
        cell.row = row;
        cell.col = nextCol;
        cell.type.truncate(0);
        cell.style = 0;
        cell.hasValue = cell.hasFormula = false;
        // truncate keeps the buffers' room for the next cell, clear would free it
        cell.value.truncate(0);
        cell.inline_.truncate(0);
        for (const QXmlStreamAttribute& a : xml.xml().attributes()) {
            if (!a.namespaceUri().isEmpty()) continue;
            const QStringView name = a.name();
            if (name == u"r") {
                const std::optional<CellAddress> address = parseCellAddress(a.value());
                if (!address) broken(QStringLiteral("ячейка с адресом «%1»").arg(a.value()));
                cell.row = address->row;
                cell.col = address->col;
            } else if (name == u"t") {
                cell.type.append(a.value());
            } else if (name == u"s") {
                cell.style = a.value().toInt();
            }
        }
        if (cell.row < 0) broken(QStringLiteral("ячейка вне строки"));
    }

    QString textOf(const Cell& cell) const {
        const QString& t = cell.type;
        if (t.isEmpty() || t == u"n") {
            // A number formula without its result: LibreOffice and Excel always store one, a
            // library that writes formulas alone leaves <v> out or empty.
            if (cell.value.isEmpty()) {
                if (cell.hasFormula)
                    throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
                return {};
            }
            bool ok = false;
            const double number = QStringView(cell.value).trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(number))
                broken(QStringLiteral("в ячейке %1 не число").arg(nameOf(cell)));
            const bool date = cell.style >= 0 && size_t(cell.style) < dateStyles_.size() &&
                              dateStyles_[size_t(cell.style)];
            return cellNumberText(number, date, origin_, format_);
        }
        if (t == u"s") {
            if (!cell.hasValue) return {};
            bool ok = false;
            const qulonglong index = QStringView(cell.value).trimmed().toULongLong(&ok);
            if (!ok || index >= strings_.size())
                broken(QStringLiteral("ячейка %1 ссылается на несуществующую строку")
                           .arg(nameOf(cell)));
            return strings_[size_t(index)];
        }
        if (t == u"str") {
            if (!cell.hasValue && cell.hasFormula)
                throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
            return unescaped(cell.value);
        }
        if (t == u"inlineStr") return unescaped(cell.inline_);
        if (t == u"b") {
            if (!cell.hasValue && cell.hasFormula)
                throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
            if (!cell.hasValue) return {};
            const QStringView v = QStringView(cell.value).trimmed();
            if (v == u"1" || v == u"true") return booleanText(true);
            if (v == u"0" || v == u"false") return booleanText(false);
            broken(QStringLiteral("в ячейке %1 не логическое значение").arg(nameOf(cell)));
        }
        if (t == u"e") throw WorkbookError::errorValue(int(cell.row), int(cell.col), cell.value);
        if (t == u"d") {
            if (!cell.hasValue) return {};
            try {
                return isoDateTimeText(QStringView(cell.value).trimmed(), format_);
            } catch (const std::domain_error&) {
                broken(QStringLiteral("в ячейке %1 не дата").arg(nameOf(cell)));
            }
        }
        broken(QStringLiteral("ячейка %1 неизвестного типа «%2»").arg(nameOf(cell), t));
    }

    static QString nameOf(const Cell& cell) {
        return cellName(int(cell.row) + 1, int(cell.col) + 1);
    }

    QDate origin_;
    std::vector<bool> dateStyles_;
    std::vector<QString> strings_;
    const ValueTextFormat& format_;
    GridBuilder grid_;
};

}  // namespace

WorkbookGrid readXlsx(const ZipArchive& package, const ValueTextFormat& format) {
    const WorkbookPart workbook = readWorkbookPart(package);
    SheetReader sheet(workbook, readDateStyles(package, workbook),
                      readSharedStrings(package, workbook), format);
    XmlPart xml(package, partNamed(package, workbook.sheet));
    return sheet.read(xml);
}

}  // namespace korslenta
