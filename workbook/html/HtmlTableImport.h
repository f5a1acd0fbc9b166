// Reads a table of a web page: what web shops and accounting programs call "export to Excel",
// and what spreadsheet programs save as HTML.
#pragma once

#include <string_view>

#include "workbook/WorkbookGrid.h"

namespace korslenta {

// The first <table> that has rows, parsed as browsers parse HTML (libxml2's HTML parser): cells
// (td, th) placed by colspan and rowspan, a merged cell's text in its first column; each cell's
// text with blanks collapsed as a browser shows them, <br> and paragraphs as line breaks,
// entities resolved, scripts and styles left out. The encoding is the byte order mark's, else
// UTF-8 when the bytes are UTF-8, else the page's declared charset, else Windows-1251 (as Windows
// decodes it, as the delimited-text reader does). Every cell is kept as the text it is (a page
// carries no types). Throws WorkbookError: a page without such a table is "это документ
// XML/HTML".
WorkbookGrid readHtmlTable(std::string_view content);

}  // namespace korslenta
