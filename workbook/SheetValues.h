#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "workbook/ValueText.h"
#include "workbook/WorkbookGrid.h"

namespace korslenta {

// The typed values of one worksheet as a reader finds them, before they become texts: the
// number format of a cell is known only once the whole file is read, so numbers that are dates
// are told apart at the end.
class SheetValues {
public:
    struct Empty {};
    struct SharedText {
        uint32_t index;
    };
    struct DateTime {
        QDate date;  // null: a time of day alone
        QTime time;
    };
    // An error value (#DIV/0!, #N/A, ...) or a formula whose result the file does not give.
    struct Refused {
        std::string what;
    };
    // Plain texts are UTF-8, as the parsers give them.
    using Value = std::variant<Empty, SharedText, std::string, double, bool, DateTime, Refused>;

    void set(int row, int col, Value value);
    void setFormat(int row, int col, uint32_t formatIndex);
    const Value* find(int row, int col) const;

    // The used range from A1 converted to texts; cells holding an empty text do not widen it.
    // isDateFormat tells for a cell's format index whether its numbers are dates; dateOrigin is
    // day 0 of the file's serial dates. Throws on a refused value.
    WorkbookGrid toGrid(const ValueTextFormat& format, const QDate& dateOrigin,
                        const std::function<bool(uint32_t)>& isDateFormat,
                        const std::vector<QString>& sharedStrings) const;

private:
    struct Cell {
        Value value;
        uint32_t format = 0;
        bool hasFormat = false;
    };
    Cell& at(int row, int col);

    std::vector<std::vector<Cell>> rows_;
};

}  // namespace korslenta
