#include "workbook/WorkbookWriter.h"

#include <xlsxwriter.h>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "table/ItemTable.h"
#include "workbook/CellName.h"

namespace korslenta {

namespace {

// The limit of a cell text in the format, in UTF-16 units like Excel counts them.
constexpr qsizetype kMaxCellText = 32767;

// A file that is deleted unless the save gets as far as renaming it over the target.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const QString& target)
        : file_(QFileInfo(target).absolutePath() + QStringLiteral("/.~") +
                QFileInfo(target).fileName() + QStringLiteral(".XXXXXX")) {
        file_.setAutoRemove(true);
    }

    bool create() {
        if (!file_.open()) return false;
        file_.close();  // the writer opens it again by name
        // A temporary file is private; the workbook it becomes is an ordinary document.
        file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadUser | QFileDevice::WriteUser |
                             QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return true;
    }
    QString path() const { return file_.fileName(); }

    bool renameOver(const QString& target) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(path()).toStdString(),
                                QFile::encodeName(target).toStdString(), error);
        if (error) return false;
        file_.setAutoRemove(false);
        return true;
    }

private:
    QTemporaryFile file_;
};

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

void writeCells(lxw_worksheet* sheet, const ItemTable& table) {
    // Constant-memory mode flushes each row when the next one starts, so rows go in order.
    const int rows = table.rowCount();
    const int cols = table.colCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QString text = table.text(c, r);
            if (text.isEmpty()) continue;  // an empty text is an empty cell
            if (text.size() > kMaxCellText)
                throw std::length_error("a cell text longer than a workbook cell");
            const lxw_error rc =
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       text.toUtf8().constData(), nullptr);
            if (rc != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(rc));
        }
}

// The writer keeps the worksheet's rows in a file of the temporary folder and does not notice
// when that folder's disk is full: the package then closes without error around a cut-off
// worksheet. A complete worksheet ends with the table's last cell and the closing tag.
bool holdsWholeTable(const QString& path, const ItemTable& table) {
    int lastRow = -1, lastCol = -1;  // the last cell written, in writing order
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.colCount(); ++c)
            if (!table.text(c, r).isEmpty()) {
                lastRow = r;
                lastCol = c;
            }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray package = file.readAll();
    try {
        orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(package.constData()),
                                              static_cast<std::size_t>(package.size()));
        orcus::zip_archive archive(&stream);
        archive.load();
        std::vector<unsigned char> bytes;
        if (!archive.read_file_entry("xl/worksheets/sheet1.xml", bytes)) return false;
        std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The archive hands the entry back with a terminating NUL.
        while (!xml.empty() && (xml.back() == '\0' || xml.back() == '\n' || xml.back() == '\r'))
            xml.remove_suffix(1);
        if (!xml.ends_with("</worksheet>")) return false;
        const std::size_t cell = xml.rfind("<c r=\"");
        if (lastRow < 0) return cell == std::string_view::npos;
        const std::string expected =
            "<c r=\"" + CellName(lastRow + 1, lastCol + 1).toStdString() + "\"";
        return cell != std::string_view::npos && xml.substr(cell).starts_with(expected);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void checkSheetName(const QString& sheetName) {
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    if (sheetName.isEmpty()) throw std::invalid_argument("an empty sheet name");
    if (sheetName.size() > 31) throw std::invalid_argument("a sheet name over 31 characters");
    for (QChar ch : sheetName)
        if (forbidden.contains(ch))
            throw std::invalid_argument("a sheet name with one of []:*?/\\");
    if (sheetName.front() == u'\'' || sheetName.back() == u'\'')
        throw std::invalid_argument("a sheet name starting or ending with an apostrophe");
}

bool SaveGridToWorkbook(const ItemTable& table, const QString& sheetName, const QString& fileName) {
    checkSheetName(sheetName);
    if (table.rowCount() > LXW_ROW_MAX || table.colCount() > LXW_COL_MAX)
        throw std::length_error("a table larger than a worksheet");

    TemporaryBeside temporary(fileName);
    if (!temporary.create()) return false;

    const QByteArray path = QFile::encodeName(temporary.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The default zip settings give no ZIP64 records, which older readers refuse.
    WorkbookPtr workbook(workbook_new_opt(path.constData(), &options));
    if (!workbook) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetName.toUtf8().constData());
    if (!sheet) throw std::invalid_argument("the worksheet was refused");
    writeCells(sheet, table);

    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR) return false;
    if (!holdsWholeTable(temporary.path(), table)) return false;
    return temporary.renameOver(fileName);
}

}  // namespace korslenta
