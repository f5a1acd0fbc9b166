// Reads Office Open XML workbooks (.xlsx, .xlsm): the first worksheet's cell values.
#include "workbook/xlsx/XlsxImport.h"

#include <QByteArray>
#include <QDate>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "workbook/CellReference.h"
#include "workbook/GridBuilder.h"
#include "workbook/NumberFormats.h"
#include "workbook/WorkbookError.h"
#include "workbook/zip/XmlPart.h"
#include "workbook/zip/ZipArchive.h"

namespace korslenta {

namespace {

using Event = XmlPart::Event;

// Both the transitional namespaces every writer uses and the strict ones of ISO 29500.
bool isMain(std::string_view ns) {
    return ns == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           ns == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}
bool isRelationshipAttribute(std::string_view ns) {
    return ns == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
           ns == "http://purl.oclc.org/ooxml/officeDocument/relationships";
}
constexpr std::string_view kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";

bool startOf(const XmlPart& part, std::string_view localName) {
    return part.isStart() && part.name() == localName && isMain(part.ns());
}
bool endOf(const XmlPart& part, std::string_view localName) {
    return part.isEnd() && part.name() == localName && isMain(part.ns());
}

QString utf16(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Text that XML cannot carry is written as _xHHHH_ (a UTF-16 unit in hex).
QString unescaped(std::string_view utf8) {
    if (utf8.find("_x") == std::string_view::npos) return utf16(utf8);
    const QString text = utf16(utf8);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u"_x"); at >= 0; at = text.indexOf(u"_x", from)) {
        bool ok = false;
        const ushort unit = at + 7 <= text.size() && text[at + 6] == u'_'
                                ? QStringView(text).mid(at + 2, 4).toUShort(&ok, 16)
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

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

template <class Number>
bool parsed(std::string_view text, Number& value) {
    text = trimmed(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// ---- the package's parts -----------------------------------------------------------------

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // the part's name in the package
};

std::string folderOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A target relative to its source part's folder, or absolute from the package root.
std::string resolve(const std::string& sourceFolder, std::string_view target) {
    const std::string decoded =
        QUrl::fromPercentEncoding(QByteArray(target.data(), qsizetype(target.size())))
            .toStdString();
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
    while (xml.next() != Event::EndOfPart) {
        if (!xml.isStart() || !xml.is(kPackageRelationships, "Relationship")) continue;
        if (xml.attribute("TargetMode") == "External") continue;
        result.push_back({std::string(xml.attribute("Id")), std::string(xml.attribute("Type")),
                          resolve(folder, xml.attribute("Target"))});
    }
    return result;
}

const Relationship* ofType(const std::vector<Relationship>& list, std::string_view typeEnd) {
    for (const Relationship& r : list)
        if (r.type.ends_with(typeEnd)) return &r;
    return nullptr;
}

struct WorkbookPart {
    QDate dateOrigin{1899, 12, 30};
    std::string sheet;
    std::vector<Relationship> relationships;
};

WorkbookPart readWorkbookPart(const ZipArchive& package) {
    const std::vector<Relationship> packageRelationships = relationshipsOf(package, "");
    const Relationship* document = ofType(packageRelationships, "/officeDocument");
    if (!document) throw WorkbookError::notAWorkbook(QStringLiteral("в пакете нет документа"));
    WorkbookPart result;
    const std::string name = document->target;
    result.relationships = relationshipsOf(package, name);
    XmlPart xml(package, partNamed(package, name));
    std::vector<std::string> sheetIds;
    bool root = true;
    while (xml.next() != Event::EndOfPart) {
        if (!xml.isStart()) continue;
        if (root && !startOf(xml, "workbook"))
            throw WorkbookError::notAWorkbook(QStringLiteral("пакет не является книгой"));
        root = false;
        if (startOf(xml, "workbookPr")) {
            const std::string_view date1904 = xml.attribute("date1904");
            if (date1904 == "1" || date1904 == "true") result.dateOrigin = QDate(1904, 1, 1);
        } else if (startOf(xml, "sheet")) {
            for (const XmlPart::Attribute& a : xml.attributes())
                if (a.name == "id" && isRelationshipAttribute(a.ns)) sheetIds.emplace_back(a.value);
        }
    }
    // The first worksheet in the workbook's order: chart and macro sheets are passed over.
    for (const std::string& id : sheetIds)
        for (const Relationship& r : result.relationships)
            if (r.id == id && r.type.ends_with("/worksheet")) {
                result.sheet = r.target;
                return result;
            }
    throw WorkbookError::notAWorkbook(QStringLiteral("в книге нет рабочего листа"));
}

unsigned unsignedOf(std::string_view text) {
    unsigned value = 0;
    return parsed(text, value) ? value : 0;
}

// Whether each cell format (by its index in cellXfs) shows numbers as dates or times.
std::vector<bool> readDateStyles(const ZipArchive& package, const WorkbookPart& workbook) {
    std::vector<bool> dateStyles;
    const Relationship* styles = ofType(workbook.relationships, "/styles");
    if (!styles || !package.find(styles->target)) return dateStyles;
    XmlPart xml(package, partNamed(package, styles->target));
    std::vector<std::pair<unsigned, bool>> customFormats;
    bool inCellXfs = false;
    auto isDate = [&](unsigned id) {
        for (const auto& [customId, date] : customFormats)
            if (customId == id) return date;
        return isBuiltinDateFormat(id);
    };
    while (xml.next() != Event::EndOfPart) {
        if (startOf(xml, "numFmt")) {
            customFormats.emplace_back(unsignedOf(xml.attribute("numFmtId")),
                                       isDateFormatCode(xml.attribute("formatCode")));
        } else if (startOf(xml, "cellXfs")) {
            inCellXfs = true;
        } else if (endOf(xml, "cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && startOf(xml, "xf")) {
            dateStyles.push_back(isDate(unsignedOf(xml.attribute("numFmtId"))));
        }
    }
    return dateStyles;
}

// The texts of the shared string table: plain or in rich-text runs; phonetic readings (rPh)
// are not part of the text.
std::vector<QString> readSharedStrings(const ZipArchive& package, const WorkbookPart& workbook) {
    std::vector<QString> strings;
    const Relationship* shared = ofType(workbook.relationships, "/sharedStrings");
    if (!shared || !package.find(shared->target)) return strings;
    XmlPart xml(package, partNamed(package, shared->target));
    std::string text;
    bool inItem = false, inText = false;
    while (xml.next() != Event::EndOfPart) {
        if (xml.isStart() && isMain(xml.ns())) {
            if (xml.name() == "si") {
                inItem = true;
                text.clear();
            } else if (inItem && xml.name() == "rPh") {
                xml.skipElement();
            } else if (inItem && xml.name() == "t") {
                inText = true;
            }
        } else if (xml.isEnd() && isMain(xml.ns())) {
            if (xml.name() == "si") {
                inItem = false;
                strings.push_back(unescaped(text));
            } else if (xml.name() == "t") {
                inText = false;
            }
        } else if (inText) {
            text += xml.text();
        }
    }
    return strings;
}

// ---- the worksheet -----------------------------------------------------------------------

struct Cell {
    std::int64_t row = 0;
    std::int64_t col = 0;
    std::string type;
    int style = 0;
    bool hasValue = false;
    bool hasFormula = false;
    std::string value;    // <v>
    std::string inline_;  // <is>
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
            const Event event = xml.next();
            if (event == Event::EndOfPart) break;
            if (event == Event::Text) {
                if (into == Into::Value) cell.value += xml.text();
                if (into == Into::InlineText) cell.inline_ += xml.text();
                continue;
            }
            if (!isMain(xml.ns())) continue;
            const std::string_view name = xml.name();
            if (event == Event::Start) {
                if (name == "c") {
                    startCell(xml, cell, row, nextCol);
                    inCell = true;
                } else if (inCell && name == "v") {
                    cell.hasValue = true;
                    into = Into::Value;
                } else if (inCell && name == "f") {
                    cell.hasFormula = true;
                } else if (inCell && name == "is") {
                    inInline = true;
                } else if (inInline && name == "rPh") {
                    xml.skipElement();
                } else if (inInline && name == "t") {
                    into = Into::InlineText;
                } else if (name == "row") {
                    const std::string_view r = xml.attribute("r");
                    std::int64_t number = 0;
                    if (!r.empty() && (!parsed(r, number) || number < 1))
                        broken(QStringLiteral("строка с номером «%1»").arg(utf16(r)));
                    row = r.empty() ? row + 1 : number - 1;
                    nextCol = 0;
                }
            } else {
                if (name == "v" || name == "t") {
                    into = Into::Nothing;
                } else if (name == "is") {
                    inInline = false;
                } else if (name == "c" && inCell) {
                    inCell = false;
                    nextCol = cell.col + 1;
                    grid_.put(cell.row, cell.col, textOf(cell));
                } else if (name == "sheetData") {
                    break;  // the rest of the sheet holds no values
                }
            }
        }
        return grid_.finish();
    }

private:
    void startCell(const XmlPart& xml, Cell& cell, std::int64_t row, std::int64_t nextCol) {
        cell.row = row;
        cell.col = nextCol;
        cell.type.clear();
        cell.style = 0;
        cell.hasValue = cell.hasFormula = false;
        // clear keeps the buffers' room for the next cell
        cell.value.clear();
        cell.inline_.clear();
        for (const XmlPart::Attribute& a : xml.attributes()) {
            if (!a.ns.empty()) continue;
            if (a.name == "r") {
                const std::optional<CellAddress> address = parseCellAddress(a.value);
                if (!address) broken(QStringLiteral("ячейка с адресом «%1»").arg(utf16(a.value)));
                cell.row = address->row;
                cell.col = address->col;
            } else if (a.name == "t") {
                cell.type = a.value;
            } else if (a.name == "s") {
                if (!parsed(a.value, cell.style)) cell.style = 0;
            }
        }
        if (cell.row < 0) broken(QStringLiteral("ячейка вне строки"));
    }

    QString textOf(const Cell& cell) const {
        const std::string& t = cell.type;
        if (t.empty() || t == "n") {
            // A number formula without its result: LibreOffice and Excel always store one, a
            // library that writes formulas alone leaves <v> out or empty.
            if (trimmed(cell.value).empty()) {
                if (cell.hasFormula)
                    throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
                return {};
            }
            const bool date = cell.style >= 0 && size_t(cell.style) < dateStyles_.size() &&
                              dateStyles_[size_t(cell.style)];
            // Most cells' values are already their text.
            if (!date) {
                QString text = decimalNumberText(trimmed(cell.value), format_);
                if (!text.isNull()) return text;
            }
            double number = 0;
            if (!parsed(cell.value, number) || !std::isfinite(number))
                broken(QStringLiteral("в ячейке %1 не число").arg(nameOf(cell)));
            return cellNumberText(number, date, origin_, format_);
        }
        if (t == "s") {
            // <v/>: other readers take it as an empty cell, and so do we.
            if (trimmed(cell.value).empty()) return {};
            std::uint64_t index = 0;
            if (!parsed(cell.value, index) || index >= strings_.size())
                broken(QStringLiteral("ячейка %1 ссылается на несуществующую строку")
                           .arg(nameOf(cell)));
            return strings_[size_t(index)];
        }
        if (t == "str") {
            if (!cell.hasValue && cell.hasFormula)
                throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
            return unescaped(cell.value);
        }
        if (t == "inlineStr") return unescaped(cell.inline_);
        if (t == "b") {
            if (!cell.hasValue && cell.hasFormula)
                throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
            if (!cell.hasValue) return {};
            const std::string_view v = trimmed(cell.value);
            if (v == "1" || v == "true") return booleanText(true);
            if (v == "0" || v == "false") return booleanText(false);
            broken(QStringLiteral("в ячейке %1 не логическое значение").arg(nameOf(cell)));
        }
        if (t == "e")
            throw WorkbookError::errorValue(int(cell.row), int(cell.col), utf16(cell.value));
        if (t == "d") {
            if (!cell.hasValue) return {};
            try {
                return isoDateTimeText(utf16(trimmed(cell.value)), format_);
            } catch (const std::domain_error&) {
                broken(QStringLiteral("в ячейке %1 не дата").arg(nameOf(cell)));
            }
        }
        broken(QStringLiteral("ячейка %1 неизвестного типа «%2»").arg(nameOf(cell), utf16(t)));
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
