// The workbook reader on arbitrary bytes: zip packages (.xlsx, .ods), OLE2 files (.xls) and
// delimited text, told apart by content as on import.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "workbook/WorkbookReader.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const WorkbookGrid grid = readWorkbookContent(content, ValueTextFormat());
        if (grid.cells.size() != std::size_t(grid.rows) * std::size_t(grid.cols)) __builtin_trap();
    } catch (const WorkbookError&) {
    }
    return 0;
}
