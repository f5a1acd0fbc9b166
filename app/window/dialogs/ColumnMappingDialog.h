#pragma once

#include <QDialog>

#include <array>
#include <optional>

#include "table/Columns.h"
#include "workbook/PriceList.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSettings;

namespace korslenta {

class CommandUi;

// Asks how to read a price list that is not in the item table's layout: its first rows as they
// are in the file, per item table column the file's column that holds it (pre-set from the
// headers) or a value for every item where the file lacks it, and whether to keep the choice for
// files with the same headers.
class ColumnMappingDialog : public QDialog {
    Q_OBJECT

public:
    ColumnMappingDialog(const WorkbookGrid& sheet, const ColumnMapping& found, QWidget* parent);

    PriceListOptions options() const;
    bool remember() const;

private:
    void updateColumn(int column);

    int headerRow_;
    std::array<QComboBox*, kColumnCount> sources_{};
    std::array<QLineEdit*, kColumnCount> fills_{};
    QCheckBox* remember_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The question loadWorkbook asks of the window: a mapping kept for these headers is taken with a
// log line that says so; otherwise the dialog, whose choice is kept when the user asks for it.
// Nothing when the user cancels.
std::optional<PriceListOptions> askPriceListColumns(QWidget* parent, CommandUi& ui,
                                                    QSettings& settings, const WorkbookGrid& sheet,
                                                    const ColumnMapping& found);

}  // namespace korslenta
