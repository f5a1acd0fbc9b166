// The .xlsx reader (zip directory, inflate, XML parts) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workbook/WorkbookError.h"
#include "workbook/xlsx/XlsxImport.h"
#include "workbook/zip/ZipArchive.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        // The archive is opened inside the try as well, so its WorkbookError is an accepted
        // outcome too.
        const WorkbookGrid grid = readXlsx(ZipArchive(bytes), ValueTextFormat());
        // Both factors are widened before multiplying, so the product is computed in size_t; zero
        // rows require zero cells.
        if (grid.cells.size() != std::size_t(grid.rows) * std::size_t(grid.cols)) __builtin_trap();
    } catch (const WorkbookError&) {
    }
    return 0;
}
