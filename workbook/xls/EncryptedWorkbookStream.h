// Decrypts the Workbook stream of an .xls encrypted with Excel's default password.
#pragma once

#include <string>
#include <string_view>

#include "workbook/xls/Rc4BlockKeys.h"

namespace korslenta {

// A Workbook stream whose globals hold a FILEPASS record is decrypted in place when the record's
// RC4 encryption (the older one or CryptoAPI's) verifies with `password`, by default the one
// Excel uses when it asks for none, so that such a book opens as it does in Excel; what stays in
// the clear stays so (each record's type and length, BOF, FILEPASS, INTERFACEHDR and the other
// records never encrypted, BOUNDSHEET's stream position). A password that does not verify, and
// XOR obfuscation, throw WorkbookError (NotAWorkbook, "книга защищена паролем"). A stream without
// FILEPASS is left as it is.
void decryptWorkbookStream(std::string& stream,
                           std::u16string_view password = kExcelDefaultPassword);

}  // namespace korslenta
