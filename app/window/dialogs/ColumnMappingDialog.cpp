/*
 * Turns a price list with foreign headers into reading options, from a remembered choice or from a
 * dialog. askPriceListColumns looks up the key of the header row first and opens the dialog only
 * when nothing is kept for it. The dialog holds a combo box and a text field per item table
 * column, in two arrays indexed by column number. updateColumn enables the field only while the
 * combo box names no file column, and options() reads both back once the dialog is accepted.
 */
#include "app/window/dialogs/ColumnMappingDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/CommandUi.h"
#include "table/ItemTable.h"
#include "workbook/CellReference.h"
#include "workbook/PriceListMemory.h"

namespace korslenta {

namespace {

// Rows of the file shown: the header row and a few below it, the title lines above it too.
constexpr int kPreviewRowsBelowHeader = 8;
// A preview cell holds one line and no more text than fits a column.
constexpr int kPreviewTextLength = 60;

QTableWidget* preview(const WorkbookGrid& sheet, int headerRow, QWidget* parent) {
    // headerRow counts from 0: with headerRow 2 the limit is 2 + 1 + 8 = 11 rows, two title lines,
    // the header and eight below it. A shorter sheet shows all its rows.
    const int rows = std::min(sheet.rows, headerRow + 1 + kPreviewRowsBelowHeader);
    auto* table = new QTableWidget(rows, sheet.cols, parent);
    table->setObjectName(QStringLiteral("mappingPreview"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList letters;
    for (int col = 0; col < sheet.cols; ++col) letters << columnName(col + 1);
    table->setHorizontalHeaderLabels(letters);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < sheet.cols; ++col) {
            // simplified() turns line breaks and runs of spaces into single spaces before the cut,
            // so the length limit is spent on visible text.
            auto* item =
                new QTableWidgetItem(sheet.at(row, col).simplified().left(kPreviewTextLength));
            if (row == headerRow) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table->setItem(row, col, item);
        }
    table->resizeColumnsToContents();
    table->setMinimumHeight(table->verticalHeader()->defaultSectionSize() * 6);
    return table;
}

}  // namespace

ColumnMappingDialog::ColumnMappingDialog(const WorkbookGrid& sheet, const ColumnMapping& found,
                                         QWidget* parent)
    : QDialog(parent), headerRow_(found.headerRow) {
    setWindowTitle(QStringLiteral("Столбцы прайс-листа"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Файл не в раскладке таблицы. Строка заголовков — %1; строки выше неё и "
                       "строки без кода не читаются.")
            .arg(found.headerRow + 1),
        this));
    layout->addWidget(preview(sheet, found.headerRow, this), 1);

    auto* form = new QFormLayout;
    for (int column = 0; column < kColumnCount; ++column) {
        auto* source = new QComboBox(this);
        source->setObjectName(QStringLiteral("columnSource%1").arg(column));
        // Each entry carries the file's column, counted from 0, as its data, with -1 for none.
        // updateColumn and options() rely on that data, not on the entry's position.
        source->addItem(QStringLiteral("нет в файле"), -1);
        for (int col = 0; col < sheet.cols; ++col)
            source->addItem(QStringLiteral("%1: %2").arg(
                                columnName(col + 1), sheet.at(found.headerRow, col).simplified()),
                            col);
        // The "none" entry comes first, so file column 2 is entry 3; findData makes that step from
        // data to position.
        source->setCurrentIndex(source->findData(found.source[size_t(column)]));
        auto* fill = new QLineEdit(this);
        fill->setObjectName(QStringLiteral("columnFill%1").arg(column));
        fill->setPlaceholderText(QStringLiteral("значение для всех товаров"));
        auto* row = new QHBoxLayout;
        row->addWidget(source, 1);
        row->addWidget(fill, 1);
        form->addRow(QString::fromUtf16(kColumnHeaders[column]), row);
        sources_[size_t(column)] = source;
        fills_[size_t(column)] = fill;
        // Connected after the entries are filled and pre-set, because those steps change the index
        // too and updateColumn needs both arrays and ok_ in place. The lambda copies the column,
        // as the loop variable is gone when the signal comes.
        connect(source, &QComboBox::currentIndexChanged, this,
                [this, column] { updateColumn(column); });
    }
    layout->addLayout(form);

    remember_ = new QCheckBox(QStringLiteral("Запомнить для файлов с такими заголовками"), this);
    remember_->setObjectName(QStringLiteral("rememberMapping"));
    layout->addWidget(remember_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // First pass over the pre-set choices, possible only now that ok_ points to a button: the code
    // column's turn dereferences it.
    for (int column = 0; column < kColumnCount; ++column) updateColumn(column);
    resize(720, 560);
}

void ColumnMappingDialog::updateColumn(int column) {
    const bool inFile = sources_[size_t(column)]->currentData().toInt() >= 0;
    // The code of each item comes from the file only.
    fills_[size_t(column)]->setEnabled(!inFile && column != kCodeColumn);
    // An item can't be read without its code, so OK stays disabled until a file column is picked
    // for it, and the field beside it loses the hint that invites a common value.
    if (column == kCodeColumn) {
        fills_[size_t(column)]->setPlaceholderText(QString());
        ok_->setEnabled(inFile);
    }
}

PriceListOptions ColumnMappingDialog::options() const {
    PriceListOptions options;
    ColumnMapping mapping;
    mapping.headerRow = headerRow_;
    for (int column = 0; column < kColumnCount; ++column) {
        mapping.source[size_t(column)] = sources_[size_t(column)]->currentData().toInt();
        const QString fill = fills_[size_t(column)]->text().trimmed();
        // Disabling a field does not clear it: a value typed before a file column was picked is
        // still there and must be dropped here. A blank value counts as no value.
        if (!mapping.has(column) && column != kCodeColumn && !fill.isEmpty())
            options.fill[size_t(column)] = fill;
    }
    options.columns = mapping;
    return options;
}

bool ColumnMappingDialog::remember() const {
    return remember_->isChecked();
}

std::optional<PriceListOptions> askPriceListColumns(QWidget* parent, CommandUi& ui,
                                                    QSettings& settings, const WorkbookGrid& sheet,
                                                    const ColumnMapping& found) {
    PriceListMemory memory(settings);
    const QString headers = PriceListMemory::headerKey(sheet, found.headerRow);
    // A kept choice ends the question here, without a dialog; the log line is how the user learns
    // that it was applied.
    if (std::optional<PriceListOptions> kept = memory.recall(headers)) {
        ui.log(QStringLiteral("столбцы как запомнено для этих заголовков"));
        return kept;
    }
    ColumnMappingDialog dialog(sheet, found, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PriceListOptions options = dialog.options();
    // Reached only after OK, so a cancelled dialog stores nothing even with the box ticked. The
    // options are kept whole, the common values along with the column choices.
    if (dialog.remember()) memory.keep(headers, options);
    return options;
}

}  // namespace korslenta
