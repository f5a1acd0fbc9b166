#pragma once

#include <string_view>

namespace korslenta {

// The legacy .xls reader (freexl) converts each directory entry's name of an OLE2 compound file
// with the length the entry states, up to 65535 bytes, out of a 64-byte field: a crafted file
// makes it read far past that field. Throws std::runtime_error on a compound file whose
// directory cannot be walked or holds an entry with a name length beyond its field.
void checkCompoundDirectory(std::string_view file);

}  // namespace korslenta
