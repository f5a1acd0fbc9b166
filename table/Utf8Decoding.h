#pragma once

#include <QString>

#include <string_view>

namespace korslenta {

// UTF-8 bytes made text without a text of the whole in between: a register's answer parsed from
// its bytes, a delimited-text file read field by field. A text of one or two characters comes
// shared (ShortTexts).

// The text of bytes that are UTF-8 by RFC 3629 (no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short), as QByteArray::isValidUtf8 takes them; false when they are
// not.
bool textOfUtf8(std::string_view utf8, QString& text);

// The text of bytes known to be such UTF-8 (a parser has checked them), decoded without checking
// them again.
QString textOfCheckedUtf8(std::string_view utf8);

}  // namespace korslenta
