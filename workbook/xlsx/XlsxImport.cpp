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
#include "workbook/RepeatedTexts.h"
#include "workbook/WorkbookError.h"
#include "workbook/zip/XmlPart.h"
#include "workbook/zip/ZipArchive.h"

namespace korslenta {

namespace {

// A namespace by both its names: the transitional one every writer uses and the strict one of
// ISO 29500, as one part's parser holds them.
class Namespace {
public:
    Namespace(const XmlPart& xml, std::string_view transitional, std::string_view strict)
        : transitional_(xml.name(transitional)), strict_(xml.name(strict)) {}
    bool operator()(XmlName ns) const { return ns == transitional_ || ns == strict_; }

private:
    XmlName transitional_;
    XmlName strict_;
};

// The returned names come from this one part's XmlPart, so each reader builds its own Namespace in
// its constructor instead of sharing one between parts.
Namespace mainNamespace(const XmlPart& xml) {
    return {xml, "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
            "http://purl.oclc.org/ooxml/spreadsheetml/main"};
}
Namespace relationshipNamespace(const XmlPart& xml) {
    return {xml, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
            "http://purl.oclc.org/ooxml/officeDocument/relationships"};
}
constexpr std::string_view kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";

QString utf16(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Text that XML cannot carry is written as _xHHHH_ (a UTF-16 unit in hex).
QString unescaped(std::string_view utf8) {
    // Most texts hold no escape, and this test spares them the second buffer and the scan.
    if (utf8.find("_x") == std::string_view::npos) return utf16(utf8);
    const QString text = utf16(utf8);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    // In "a_x000D_b" the match is at 1, the closing underscore at 1 + 6 = 7, and the four digits
    // between give the unit 0x000D. Each escape adds one UTF-16 unit, so a surrogate pair is
    // written as two escapes in a row.
    for (qsizetype at = text.indexOf(u"_x"); at >= 0; at = text.indexOf(u"_x", from)) {
        bool ok = false;
        const ushort unit = at + 7 <= text.size() && text[at + 6] == u'_'
                                ? QStringView(text).mid(at + 2, 4).toUShort(&ok, 16)
                                : 0;
        // Not an escape: the "_x" is copied as it stands and the search resumes right behind it,
        // so in "_x_x0041_" the second "_x" is still found and the result is "_xA".
        if (!ok) {
            out += QStringView(text).mid(from, at + 2 - from);
            from = at + 2;
            continue;
        }
        out += QStringView(text).mid(from, at - from);
        out += QChar(unit);
        // Resuming behind the whole escape means its output is not scanned again: "_x005F_x000D_"
        // gives an underscore followed by the plain text "x000D_".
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

// True only when the whole trimmed text is one number. The plus sign is removed by hand because
// std::from_chars does not accept it. After a failure value may already have been written ("5x"
// stores 5 and returns false), so callers have to test the result and not rely on a default set
// beforehand.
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

// The slash stays on the folder, "xl/workbook.xml" giving "xl/", so that names can be appended
// directly; a part at the package root gives an empty string.
std::string folderOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A target relative to its source part's folder, or absolute from the package root.
std::string resolve(const std::string& sourceFolder, std::string_view target) {
    // Percent escapes are decoded before the path is split, so an encoded slash separates segments
    // like a plain one.
    const std::string decoded =
        QUrl::fromPercentEncoding(QByteArray(target.data(), qsizetype(target.size())))
            .toStdString();
    // From the folder "xl/", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", while
    // "/xl/styles.xml" ignores the folder and only loses its leading slash, as names here are
    // looked up without one.
    std::string path = decoded.starts_with('/') ? decoded.substr(1) : sourceFolder + decoded;
    std::vector<std::string> segments;
    size_t from = 0;
    // When no slash is left, min turns npos into the path's size, so the last segment is taken and
    // from then passes the end. A trailing slash yields one more, empty segment, which is dropped.
    while (from <= path.size()) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string segment = path.substr(from, slash - from);
        if (segment == "..") {
            // "xl/../docProps/app.xml" comes out as "docProps/app.xml"; a ".." with nothing left
            // to remove stays at the package root.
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

// For parts the read cannot do without; optional ones are tested with find first. The dereference
// relies on broken() not returning.
const ZipArchive::Entry& partNamed(const ZipArchive& package, const std::string& name) {
    const ZipArchive::Entry* entry = package.find(name);
    if (!entry) broken(QStringLiteral("нет части %1").arg(QString::fromStdString(name)));
    return *entry;
}

// Finds the relationship part by its naming rule: "xl/workbook.xml" has
// "xl/_rels/workbook.xml.rels", and an empty part name stands for the package itself,
// "_rels/.rels". A part without one simply has an empty list, and it is left to the caller to
// decide whether that is an error.
std::vector<Relationship> relationshipsOf(const ZipArchive& package, const std::string& part) {
    const std::string folder = folderOf(part);
    const std::string name = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    std::vector<Relationship> result;
    const ZipArchive::Entry* entry = package.find(name);
    if (!entry) return result;
    XmlPart xml(package, *entry);
    struct List : XmlHandler {
        const XmlName ns, relationship, targetMode, id, type, target;
        const std::string& folder;
        std::vector<Relationship>& result;
        List(const XmlPart& xml, const std::string& from, std::vector<Relationship>& into)
            : ns(xml.name(kPackageRelationships)),
              relationship(xml.name("Relationship")),
              targetMode(xml.name("TargetMode")),
              id(xml.name("Id")),
              type(xml.name("Type")),
              target(xml.name("Target")),
              folder(from),
              result(into) {}
        void start(const XmlElement& element) override {
            // An external target is an address outside the package, so resolving it to a part name
            // would make no sense.
            if (!element.is(ns, relationship) || element.attribute(targetMode) == "External")
                return;
            result.push_back({std::string(element.attribute(id)),
                              std::string(element.attribute(type)),
                              resolve(folder, element.attribute(target))});
        }
    } list(xml, folder, result);
    xml.read(list);
    return result;
}

// Compares only the end of the type, because the transitional and strict type URIs differ in front
// and share the last segment. The pointer refers into the list, which has to stay alive and
// unchanged while it is used; it is null when nothing matches.
const Relationship* ofType(const std::vector<Relationship>& list, std::string_view typeEnd) {
    for (const Relationship& r : list)
        if (r.type.ends_with(typeEnd)) return &r;
    return nullptr;
}

struct WorkbookPart {
    // The day that serial 0 stands for in the 1900 system. Counted from here, serial 61 is 1 March
    // 1900, in agreement with Excel, which counts a 29 February 1900 that never existed. A
    // workbook flagged date1904 replaces it below.
    QDate dateOrigin{1899, 12, 30};
    std::string sheet;
    std::vector<Relationship> relationships;
};

// Follows the package's relationships to the main document, then reads that part for the date
// system and the sheets' relationship ids. The ids mean something only together with the
// document's own relationships, which are therefore kept in the result; the styles and shared
// strings are found through them later.
WorkbookPart readWorkbookPart(const ZipArchive& package) {
    const std::vector<Relationship> packageRelationships = relationshipsOf(package, "");
    const Relationship* document = ofType(packageRelationships, "/officeDocument");
    if (!document) throw WorkbookError::notAWorkbook(QStringLiteral("в пакете нет документа"));
    WorkbookPart result;
    const std::string name = document->target;
    result.relationships = relationshipsOf(package, name);
    XmlPart xml(package, partNamed(package, name));
    struct Workbook : XmlHandler {
        const Namespace main, relationshipAttribute;
        const XmlName workbook, workbookPr, date1904, sheet, id;
        WorkbookPart& result;
        std::vector<std::string> sheetIds;
        // True until the first element has been checked.
        bool root = true;
        Workbook(const XmlPart& xml, WorkbookPart& into)
            : main(mainNamespace(xml)),
              relationshipAttribute(relationshipNamespace(xml)),
              workbook(xml.name("workbook")),
              workbookPr(xml.name("workbookPr")),
              date1904(xml.name("date1904")),
              sheet(xml.name("sheet")),
              id(xml.name("id")),
              result(into) {}
        void start(const XmlElement& element) override {
            const bool ours = main(element.ns);
            // Other Office packages also have an officeDocument relationship, so only the root
            // element proves a workbook. This must come before the namespace test below, which
            // would silently pass over a foreign root and end in the wrong message.
            if (root && !(ours && element.name == workbook))
                throw WorkbookError::notAWorkbook(QStringLiteral("пакет не является книгой"));
            root = false;
            if (!ours) return;
            if (element.name == workbookPr) {
                const std::string_view value = element.attribute(date1904);
                if (value == "1" || value == "true") result.dateOrigin = QDate(1904, 1, 1);
            } else if (element.name == sheet) {
                // The attribute wanted is usually written r:id, but the prefix is the file's
                // choice, so it is matched by local name and namespace.
                for (int i = 0; i < element.attributeCount(); ++i)
                    if (element.attributeName(i) == id &&
                        relationshipAttribute(element.attributeNs(i)))
                        sheetIds.emplace_back(element.attributeValue(i));
            }
        }
    } reader(xml, result);
    xml.read(reader);
    const std::vector<std::string>& sheetIds = reader.sheetIds;
    // The first worksheet in the workbook's order: chart and macro sheets are passed over.
    for (const std::string& id : sheetIds)
        for (const Relationship& r : result.relationships)
            if (r.id == id && r.type.ends_with("/worksheet")) {
                result.sheet = r.target;
                return result;
            }
    // Reached as well when a sheet's id has no matching relationship, since such a sheet is passed
    // over like a chart sheet.
    throw WorkbookError::notAWorkbook(QStringLiteral("в книге нет рабочего листа"));
}

// A missing or malformed number counts as 0. The value cannot be returned directly after a failed
// parse, as it may hold the digits read before the bad character.
unsigned unsignedOf(std::string_view text) {
    unsigned value = 0;
    return parsed(text, value) ? value : 0;
}

// Whether each cell format (by its index in cellXfs) shows numbers as dates or times.
std::vector<bool> readDateStyles(const ZipArchive& package, const WorkbookPart& workbook) {
    // With no styles part the list stays empty, and the range check in SheetReader::textOf then
    // treats every number as a plain one.
    std::vector<bool> dateStyles;
    const Relationship* styles = ofType(workbook.relationships, "/styles");
    if (!styles || !package.find(styles->target)) return dateStyles;
    XmlPart xml(package, partNamed(package, styles->target));
    struct Styles : XmlHandler {
        const Namespace main;
        const XmlName numFmt, numFmtId, formatCode, cellXfs, xf;
        std::vector<bool>& dateStyles;
        // Number format ids with the verdict on their codes, in file order. The file's own
        // definitions are searched first, so they take precedence over the built-in meaning of the
        // same id.
        std::vector<std::pair<unsigned, bool>> customFormats;
        bool inCellXfs = false;
        Styles(const XmlPart& xml, std::vector<bool>& into)
            : main(mainNamespace(xml)),
              numFmt(xml.name("numFmt")),
              numFmtId(xml.name("numFmtId")),
              formatCode(xml.name("formatCode")),
              cellXfs(xml.name("cellXfs")),
              xf(xml.name("xf")),
              dateStyles(into) {}
        bool isDate(unsigned id) const {
            for (const auto& [customId, date] : customFormats)
                if (customId == id) return date;
            return isBuiltinDateFormat(id);
        }
        void start(const XmlElement& element) override {
            if (!main(element.ns)) return;
            if (element.name == numFmt) {
                // The xf elements are judged as they are met, so these definitions have to be
                // stored by then; the schema places numFmts ahead of cellXfs.
                customFormats.emplace_back(unsignedOf(element.attribute(numFmtId)),
                                           isDateFormatCode(element.attribute(formatCode)));
            } else if (element.name == cellXfs) {
                // Elements named xf also occur in cellStyleXfs. Counting those would shift every
                // index, since a cell's s attribute counts within cellXfs only.
                inCellXfs = true;
            } else if (inCellXfs && element.name == xf) {
                // One entry for each xf, date or not, so that the position in the vector equals
                // the cell's style index.
                dateStyles.push_back(isDate(unsignedOf(element.attribute(numFmtId))));
            }
        }
        void end(XmlName ns, XmlName name) override {
            if (name == cellXfs && main(ns)) inCellXfs = false;
        }
    } reader(xml, dateStyles);
    xml.read(reader);
    return dateStyles;
}

// The texts of the shared string table: plain or in rich-text runs; phonetic readings (rPh)
// are not part of the text.
std::vector<QString> readSharedStrings(const ZipArchive& package, const WorkbookPart& workbook) {
    std::vector<QString> strings;
    const Relationship* shared = ofType(workbook.relationships, "/sharedStrings");
    // A workbook without the table is valid, for example when its texts are inline. Any reference
    // into the empty list is then refused in SheetReader::textOf.
    if (!shared || !package.find(shared->target)) return strings;
    XmlPart xml(package, partNamed(package, shared->target));
    struct Table : XmlHandler {
        XmlPart& xml;
        const Namespace main;
        const XmlName si, rPh, t;
        std::vector<QString>& strings;
        // The raw text of the open si, joined over its runs: runs "ab" and "cd" make the single
        // string "abcd".
        std::string item;
        bool inItem = false, inText = false;
        Table(XmlPart& part, std::vector<QString>& into)
            : xml(part),
              main(mainNamespace(part)),
              si(part.name("si")),
              rPh(part.name("rPh")),
              t(part.name("t")),
              strings(into) {}
        void start(const XmlElement& element) override {
            if (!main(element.ns)) return;
            if (element.name == si) {
                inItem = true;
                item.clear();
            } else if (inItem && element.name == rPh) {
                // A phonetic run has a t element of its own, which would otherwise be appended to
                // the item.
                xml.skipElement();
            } else if (inItem && element.name == t) {
                inText = true;
            }
        }
        void end(XmlName ns, XmlName name) override {
            if (!main(ns)) return;
            if (name == si) {
                inItem = false;
                // Pushed even when empty, because cells refer to strings by position. Escapes are
                // decoded only here, on the joined text, as text() may receive one escape in
                // several pieces.
                strings.push_back(unescaped(item));
            } else if (name == t) {
                inText = false;
            }
        }
        void text(std::string_view chars) override {
            if (inText) item += chars;
        }
    } table(xml, strings);
    xml.read(table);
    return strings;
}

// ---- the worksheet -----------------------------------------------------------------------

// A cell's t attribute, told apart once.
enum class CellType {
    Number,
    SharedString,
    FormulaString,
    InlineString,
    Boolean,
    Error,
    Date,
    Unknown
};

// A cell without a t attribute is a number, the format's default. Unknown is not an error yet;
// textOf refuses it once the cell's address can be named.
CellType cellTypeOf(std::string_view t) {
    if (t.empty() || t == "n") return CellType::Number;
    if (t == "s") return CellType::SharedString;
    if (t == "str") return CellType::FormulaString;
    if (t == "inlineStr") return CellType::InlineString;
    if (t == "b") return CellType::Boolean;
    if (t == "e") return CellType::Error;
    if (t == "d") return CellType::Date;
    return CellType::Unknown;
}

// What has been gathered of the cell being read. SheetReader fills a single instance over and
// over, so startCell has to reset whatever one cell could pass on to the next.
struct Cell {
    std::int64_t row = 0;
    std::int64_t col = 0;
    CellType type = CellType::Number;
    // Not cleared between cells: it is written whenever the type becomes Unknown, and textOf reads
    // it in that case only.
    std::string typeText;  // as written, for a type no writer uses
    // Index into the list from readDateStyles. A negative or too large one is tolerated and means
    // no date format.
    int style = 0;
    // Tells an empty <v> from an absent one: a text formula with an empty <v> has the empty string
    // as its result, one without <v> has no stored result.
    bool hasValue = false;
    bool hasFormula = false;
    std::string value;    // <v>
    std::string inline_;  // <is>
};

class SheetReader : public XmlHandler {
public:
    // The XmlPart and the format are held by reference and must outlive the reader; the styles and
    // strings are moved in.
    SheetReader(XmlPart& xml, const WorkbookPart& workbook, std::vector<bool> dateStyles,
                std::vector<QString> sharedStrings, const ValueTextFormat& format)
        : xml_(xml),
          main_(mainNamespace(xml)),
          names_{xml.name("c"),   xml.name("v"),        xml.name("f"),   xml.name("is"),
                 xml.name("rPh"), xml.name("t"),        xml.name("row"), xml.name("r"),
                 xml.name("s"),   xml.name("sheetData")},
          origin_(workbook.dateOrigin),
          dateStyles_(std::move(dateStyles)),
          strings_(std::move(sharedStrings)),
          format_(format) {}

    // For one use: finish() ends the grid, and the position fields are not reset.
    WorkbookGrid read() {
        xml_.read(*this);
        return grid_.finish();
    }

    // Elements are recognised by name and by the flags of the open cell instead of by depth. The
    // flags keep a v, f or is outside a cell, or a t outside inline text, from being taken for
    // content.
    void start(const XmlElement& element) override {
        if (!main_(element.ns)) return;
        const XmlName name = element.name;
        if (name == names_.c) {
            startCell(element);
            inCell_ = true;
        } else if (inCell_ && name == names_.v) {
            cell_.hasValue = true;
            into_ = Into::Value;
        } else if (inCell_ && name == names_.f) {
            // Only the fact of the formula is kept. into_ is left alone, so the formula's own text
            // is dropped in text().
            cell_.hasFormula = true;
        } else if (inCell_ && name == names_.is) {
            inInline_ = true;
        } else if (inInline_ && name == names_.rPh) {
            xml_.skipElement();
        } else if (inInline_ && name == names_.t) {
            into_ = Into::InlineText;
        } else if (name == names_.row) {
            // A row without r follows the previous one; row_ starts at -1, so the first such row
            // is 0. A row with r="5" sets row_ to 4, counted from 0, and gives rowNumber_ the 5
            // that its cells' references end in.
            const std::string_view r = element.attribute(names_.r);
            std::int64_t number = 0;
            if (!r.empty() && (!parsed(r, number) || number < 1))
                broken(QStringLiteral("строка с номером «%1»").arg(utf16(r)));
            row_ = r.empty() ? row_ + 1 : number - 1;
            nextCol_ = 0;
            rowNumber_.set(row_ + 1);
        }
    }

    void end(XmlName ns, XmlName name) override {
        if (!main_(ns)) return;
        if (name == names_.v || name == names_.t) {
            into_ = Into::Nothing;
        } else if (name == names_.is) {
            inInline_ = false;
        } else if (name == names_.c && inCell_) {
            // The cell is evaluated only at its end, because the outcome depends on the type, the
            // formula and the value together. nextCol_ follows the cell's actual column: after C3
            // (column 2), a cell without a reference goes to column 3.
            inCell_ = false;
            nextCol_ = cell_.col + 1;
            grid_.put(cell_.row, cell_.col, textOf(cell_));
        } else if (name == names_.sheetData) {
            xml_.stop();  // the rest of the sheet holds no values
        }
    }

    // Appends, since the parser may deliver one text in several pieces.
    void text(std::string_view chars) override {
        if (into_ == Into::Value) cell_.value += chars;
        if (into_ == Into::InlineText) cell_.inline_ += chars;
    }

private:
    void startCell(const XmlElement& element) {
        Cell& cell = cell_;
        // The position for a cell without a reference: the current row and the column after the
        // last cell. An r attribute overrides both.
        cell.row = row_;
        cell.col = nextCol_;
        cell.type = CellType::Number;
        cell.style = 0;
        cell.hasValue = cell.hasFormula = false;
        // clear keeps the buffers' room for the next cell
        cell.value.clear();
        cell.inline_.clear();
        for (int i = 0; i < element.attributeCount(); ++i) {
            // The cell's own attributes have no namespace; a prefixed one may share a name such as
            // r or s and mean something else.
            if (element.attributeNs(i)) continue;
            const XmlName name = element.attributeName(i);
            if (name == names_.r) {
                const std::string_view value = element.attributeValue(i);
                // The quick way for the usual reference, capital letters and the current row's
                // number. Whatever it declines goes to parseCellAddress, so a cell whose reference
                // names a different row is placed where the reference says.
                if (const std::int64_t col = rowNumber_.columnOf(value); col >= 0) {
                    cell.row = row_;
                    cell.col = col;
                    continue;
                }
                const std::optional<CellAddress> address = parseCellAddress(value);
                if (!address) broken(QStringLiteral("ячейка с адресом «%1»").arg(utf16(value)));
                cell.row = address->row;
                cell.col = address->col;
            } else if (name == names_.t) {
                const std::string_view t = element.attributeValue(i);
                cell.type = cellTypeOf(t);
                if (cell.type == CellType::Unknown) cell.typeText = t;
            } else if (name == names_.s) {
                // Reset on failure, because a half-read number could already be stored in the
                // style.
                if (!parsed(element.attributeValue(i), cell.style)) cell.style = 0;
            }
        }
        // row_ is still -1 before the first row element, so a cell found there without a reference
        // has no place in the grid.
        if (cell.row < 0) broken(QStringLiteral("ячейка вне строки"));
    }

    // Turns a finished cell into its text, or throws. An empty result means an empty cell, while a
    // formula whose result was not stored is reported, so that it does not pass for an empty cell.
    // The value is trimmed for everything but text, where spaces count.
    QString textOf(const Cell& cell) {
        const CellType t = cell.type;
        const std::string_view value = trimmed(cell.value);
        if (t == CellType::Number) {
            // A number formula without its result: LibreOffice and Excel always store one, a
            // library that writes formulas alone leaves <v> out or empty.
            if (value.empty()) {
                if (cell.hasFormula)
                    throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
                return {};
            }
            const bool date = cell.style >= 0 && size_t(cell.style) < dateStyles_.size() &&
                              dateStyles_[size_t(cell.style)];
            // Most cells' values are already their text.
            if (!date) {
                // Only the digits are handed to numbers_, not the style, so dates must not come
                // this way: 45000 can be a plain number in one cell and a date in another. A null
                // text means the digits could not be used as they are, and the value goes through
                // double below.
                QString text = numbers_(value, [&] { return decimalNumberText(value, format_); });
                if (!text.isNull()) return text;
            }
            double number = 0;
            // from_chars also accepts "inf" and "nan", hence the separate test for a finite
            // number.
            if (!parsed(value, number) || !std::isfinite(number))
                broken(QStringLiteral("в ячейке %1 не число").arg(nameOf(cell)));
            return cellNumberText(number, date, origin_, format_);
        }
        if (t == CellType::SharedString) {
            // <v/>: other readers take it as an empty cell, and so do we.
            if (value.empty()) return {};
            std::uint64_t index = 0;
            // Indexes count from 0: a table of 3 strings allows 0 to 2. A negative index already
            // fails to parse as unsigned.
            if (!parsed(value, index) || index >= strings_.size())
                broken(QStringLiteral("ячейка %1 ссылается на несуществующую строку")
                           .arg(nameOf(cell)));
            return strings_[size_t(index)];
        }
        if (t == CellType::FormulaString) {
            // Only a missing <v> counts as no result here; an empty one is a formula that returned
            // the empty string.
            if (!cell.hasValue && cell.hasFormula)
                throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
            // Taken from the untrimmed value, as leading and trailing spaces belong to the text.
            return unescaped(cell.value);
        }
        if (t == CellType::InlineString) return unescaped(cell.inline_);
        if (t == CellType::Boolean) {
            if (!cell.hasValue && cell.hasFormula)
                throw WorkbookError::noCachedValue(int(cell.row), int(cell.col));
            // An absent <v> is an empty cell, but an empty <v/> goes on to the checks below and is
            // refused.
            if (!cell.hasValue) return {};
            if (value == "1" || value == "true") return booleanText(true);
            if (value == "0" || value == "false") return booleanText(false);
            broken(QStringLiteral("в ячейке %1 не логическое значение").arg(nameOf(cell)));
        }
        if (t == CellType::Error)
            throw WorkbookError::errorValue(int(cell.row), int(cell.col), utf16(cell.value));
        if (t == CellType::Date) {
            if (!cell.hasValue) return {};
            try {
                return isoDateTimeText(utf16(value), format_);
            } catch (const std::domain_error&) {
                // The converter's std::domain_error knows nothing of the cell, so it is replaced
                // by an error that names it.
                broken(QStringLiteral("в ячейке %1 не дата").arg(nameOf(cell)));
            }
        }
        broken(QStringLiteral("ячейка %1 неизвестного типа «%2»")
                   .arg(nameOf(cell), utf16(cell.typeText)));
    }

    // Cells count rows and columns from 0, cellName from 1.
    static QString nameOf(const Cell& cell) {
        return cellName(int(cell.row) + 1, int(cell.col) + 1);
    }

    // The number of the row being read as its cells' references end in it: a reference that is
    // its column's capital letters and that number is read without a look at its digits.
    class RowNumber {
    public:
        void set(std::int64_t number) {
            size_ = 0;
            // Size 0 turns the quick way off for this row, and each reference in it goes through
            // parseCellAddress.
            if (number < 1 || number > kWorksheetRows) return;
            size_ =
                std::size_t(std::to_chars(digits_, digits_ + sizeof digits_, number).ptr - digits_);
        }
        // The column from 0 of a reference such as "AB17" in row 17; -1 for any other.
        std::int64_t columnOf(std::string_view reference) const {
            // At least one letter and at most three must precede the digits, as the last worksheet
            // column, XFD, has three.
            if (size_ == 0 || reference.size() <= size_ || reference.size() > size_ + 3) return -1;
            const std::size_t letters = reference.size() - size_;
            // Comparing the ending alone is not enough: in row 17, "A117" also ends in 17, but its
            // front part is then "A1", and the letter test below rejects the 1.
            for (std::size_t i = 0; i < size_; ++i)
                if (reference[letters + i] != digits_[i]) return -1;
            std::int64_t col = 0;
            for (std::size_t i = 0; i < letters; ++i) {
                const char ch = reference[i];
                if (ch < 'A' || ch > 'Z') return -1;
                // Base 26 with digits from 1 to 26: for "AB", A gives 1, B gives 1 * 26 + 2 = 28,
                // and the column from 0 is 27.
                col = col * 26 + (ch - 'A' + 1);
            }
            return col <= kWorksheetCols ? col - 1 : -1;
        }

    private:
        char digits_[8] = {};
        std::size_t size_ = 0;  // 0: no row number to compare with
    };

    XmlPart& xml_;
    const Namespace main_;
    struct Names {
        // The constructor fills these by position, so a name added or moved here has to be added
        // or moved in its list too.
        XmlName c, v, f, is, rPh, t, row, r, s, sheetData;
    };
    const Names names_;
    QDate origin_;
    std::vector<bool> dateStyles_;
    std::vector<QString> strings_;
    const ValueTextFormat& format_;
    // Lives as long as the reader, so number texts are shared across the whole sheet.
    RepeatedTexts numbers_;
    GridBuilder grid_;
    std::int64_t row_ = -1;
    std::int64_t nextCol_ = 0;
    RowNumber rowNumber_;
    // Where text() puts what it receives; Nothing discards it.
    enum class Into { Nothing, Value, InlineText } into_ = Into::Nothing;
    bool inCell_ = false;
    bool inInline_ = false;
    Cell cell_;
};

}  // namespace

// Styles and shared strings are loaded in full before the sheet is opened, because the sheet is
// read as a stream and each cell is turned into text the moment it ends. The package must stay
// alive throughout, and a workbook whose sheet part is absent fails in partNamed.
WorkbookGrid readXlsx(const ZipArchive& package, const ValueTextFormat& format) {
    const WorkbookPart workbook = readWorkbookPart(package);
    std::vector<bool> dateStyles = readDateStyles(package, workbook);
    std::vector<QString> sharedStrings = readSharedStrings(package, workbook);
    XmlPart xml(package, partNamed(package, workbook.sheet));
    return SheetReader(xml, workbook, std::move(dateStyles), std::move(sharedStrings), format)
        .read();
}

}  // namespace korslenta
