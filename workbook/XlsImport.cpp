/*
 * Turns the first worksheet of a legacy workbook into a grid of texts by asking freexl for one
 * cell after another. The handle closes the file on the way out, also when a cell throws, and
 * freexl's return codes become exceptions. Texts are first gathered at the sheet's stated size,
 * then moved into a grid cut down to the cells that hold something.
 */
#include "workbook/XlsImport.h"

#include <freexl.h>

#include <QDate>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korslenta {

namespace {

class FreexlHandle {
public:
    explicit FreexlHandle(const QString& path) {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (rc != FREEXL_OK)
            throw std::runtime_error("freexl cannot open the workbook: " + std::to_string(rc));
    }
    ~FreexlHandle() { freexl_close(handle_); }
    // Two copies would close one freexl handle twice.
    FreexlHandle(const FreexlHandle&) = delete;
    FreexlHandle& operator=(const FreexlHandle&) = delete;

    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

void check(int rc, const char* what) {
    if (rc != FREEXL_OK) throw std::runtime_error(std::string(what) + ": " + std::to_string(rc));
}

// freexl gives dates, times and date-times as ISO texts.
QString isoDateTimeText(const char* iso, unsigned char type, const ValueTextFormat& format) {
    const QString text = QString::fromLatin1(iso);
    QDate date;
    // Midnight stands in for the time a plain date lacks, so the validity test below lets it
    // through.
    QTime time(0, 0);
    if (type == FREEXL_CELL_DATE) {
        date = QDate::fromString(text, Qt::ISODate);
    } else if (type == FREEXL_CELL_TIME) {
        time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    } else {
        // A text such as 2024-03-15 08:30:00 splits into ten characters of date and, past the
        // separator at index 10, the time.
        date = QDate::fromString(text.left(10), Qt::ISODate);
        time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    }
    if ((type != FREEXL_CELL_TIME && !date.isValid()) || !time.isValid())
        throw std::runtime_error("a date that freexl could not give");
    return dateTimeText(date, time, format);
}

QString cellText(const FreeXL_CellValue& value, const ValueTextFormat& format) {
    switch (value.type) {
        case FREEXL_CELL_NULL:
            return {};
        case FREEXL_CELL_INT:
            return numberText(value.value.int_value, format);
        case FREEXL_CELL_DOUBLE:
            return numberText(value.value.double_value, format);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(value.value.text_value);
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return isoDateTimeText(value.value.text_value, value.type, format);
        default:
            throw std::runtime_error("a cell of unknown type");
    }
}

}  // namespace

WorkbookGrid readLegacyWorkbook(const QString& path, const ValueTextFormat& format) {
    FreexlHandle workbook(path);
    // The dimension and cell calls below refer to the active worksheet, so it has to be selected
    // first.
    check(freexl_select_active_worksheet(workbook.get(), 0), "no first worksheet");
    unsigned int rows = 0;
    unsigned short cols = 0;
    check(freexl_worksheet_dimensions(workbook.get(), &rows, &cols), "no worksheet dimensions");

    // The dimensions may include empty cells at the edges; the used range ends at the last value.
    std::vector<QString> texts(static_cast<size_t>(rows) * cols);
    int usedRows = 0, usedCols = 0;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            check(freexl_get_cell_value(workbook.get(), r, c, &value), "an unreadable cell");
            QString text = cellText(value, format);
            // An empty text does not widen the used range. Row and column bounds grow separately:
            // values at (2, 0) and (0, 1) alone give a grid of 3 by 2, and a sheet without values
            // gives 0 by 0.
            if (text.isEmpty()) continue;
            usedRows = std::max(usedRows, static_cast<int>(r) + 1);
            usedCols = std::max(usedCols, static_cast<int>(c) + 1);
            texts[static_cast<size_t>(r) * cols + c] = std::move(text);
        }
    WorkbookGrid grid(usedRows, usedCols);
    // The source index keeps the stated width, cols, as its stride while the grid uses usedCols;
    // mixing them would shift texts between rows.
    for (int r = 0; r < usedRows; ++r)
        for (int c = 0; c < usedCols; ++c)
            grid.at(r, c) = std::move(texts[static_cast<size_t>(r) * cols + c]);
    return grid;
}

}  // namespace korslenta
