// The delimited-text reader on arbitrary bytes: the encoding (UTF-8, Windows-1251, UTF-16 behind
// its byte order mark), the separator and RFC 4180 quotes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbook/WorkbookError.h"
#include "workbook/csv/CsvImport.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const WorkbookGrid grid = readDelimitedText(bytes);
        if (grid.cells.size() != std::size_t(grid.rows) * std::size_t(grid.cols)) __builtin_trap();
    } catch (const WorkbookError&) {
    }
    return 0;
}
