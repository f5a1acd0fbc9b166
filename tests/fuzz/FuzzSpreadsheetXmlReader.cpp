// Excel's XML spreadsheet reader (libxml2's SAX2 parser and the sheet's cells) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbook/WorkbookError.h"
#include "workbook/xml2003/SpreadsheetXmlImport.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        // As the import goes: the reader gets only what the format test took for a spreadsheet;
        // the rest would only be parsed up to its root a second time.
        if (!isSpreadsheetXml(bytes)) return 0;
        const WorkbookGrid grid = readSpreadsheetXml(bytes, ValueTextFormat());
        if (grid.cells.size() != std::size_t(grid.rows) * std::size_t(grid.cols)) __builtin_trap();
    } catch (const WorkbookError&) {
    }
    return 0;
}
