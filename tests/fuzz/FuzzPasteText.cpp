// The clipboard paste parser: any text, pasted anywhere in the table.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "table/ClipboardText.h"
#include "table/ItemTable.h"

using namespace korslenta;

// A table of a few hundred rows has every edge the full one has (the last row, the last column,
// cells beyond both) and costs a fraction of it to clear, so the fuzzer tries far more texts.
constexpr int kRows = 300;

ItemTable& fuzzTable() {
    static ItemTable table;
    static const bool sized = (table.setRowCount(kRows), true);
    (void)sized;
    return table;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    ItemTable& table = fuzzTable();
    // The corner: any column (also beyond the table), rows near the top and near the bottom.
    const int left = data[0] % 10 - 1;
    const int top = (data[1] & 0x80) ? kRows - 1 - (data[1] & 0x7F) : (data[1] & 0x7F) - 1;
    const bool wide = data[2] & 1;
    const QString text =
        wide ? QString(reinterpret_cast<const QChar*>(data + 4), qsizetype((size - 4) / 2))
             : QString::fromUtf8(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    pasteText(table, left, top, text);
    if (table.rowCount() != kRows || table.colCount() != ItemTable::kDefaultColCount)
        __builtin_trap();
    if (data[3] == 0) table.clearItemRows();
    return 0;
}
