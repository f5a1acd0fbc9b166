// The web-page table reader (libxml2's HTML parser, spans, cell texts) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbook/WorkbookError.h"
#include "workbook/html/HtmlTableImport.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const WorkbookGrid grid = readHtmlTable(bytes);
        if (grid.cells.size() != std::size_t(grid.rows) * std::size_t(grid.cols)) __builtin_trap();
    } catch (const WorkbookError&) {
    }
    return 0;
}
