#pragma once

#include <string_view>

namespace korslenta {

class SheetValues;

// Fills in what the .xlsx reader leaves out of the first worksheet: inline strings (type
// "inlineStr", as streaming writers store texts) get their text, cells of type "e" (error
// values, constant or formula results) become refused values, and formula cells of type "b" get
// their cached boolean. content is the whole .xlsx file.
void applyXlsxCellTypes(std::string_view content, SheetValues& values);

}  // namespace korslenta
