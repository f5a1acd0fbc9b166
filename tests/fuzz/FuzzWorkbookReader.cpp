// The workbook reader on arbitrary bytes: zip packages (.xlsx, .ods), OLE2 files (.xls) and
// delimited text, told apart by content as on import; what it reads then read as a price list.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "workbook/PriceList.h"
#include "workbook/WorkbookReader.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        WorkbookGrid grid = readWorkbookContent(content, ValueTextFormat());
        if (grid.cells.size() != std::size_t(grid.rows) * std::size_t(grid.cols)) __builtin_trap();
        // A mapped list has a row for its headers and one per code found below them.
        const PriceList list = readPriceList(std::move(grid));
        if (list.mapped && list.items.cols != kColumnCount) __builtin_trap();
    } catch (const WorkbookError&) {
    }
    return 0;
}
