#pragma once

#include <QString>

namespace korslenta {

// Answers that name no charset arrive one character per byte, so a UTF-8 letter arrives as two
// (or more) characters. This joins them back: two-byte sequences by the register's old rule
// (a lead with bit 7 set and a following byte 0x80..0xBF), well-formed three- and four-byte
// sequences whole. A character above U+00FF is never taken as a byte of a sequence, so text that
// was already decoded (U+0490 "Ґ", "№", emoji) passes unchanged.
QString decodeUtf8Pairs(const QString& s);

}  // namespace korslenta
