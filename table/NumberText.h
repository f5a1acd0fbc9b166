#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace korslenta {

// The JSON number a cell's text stands for, read as a spreadsheet reads a number typed into a
// cell: blanks around it dropped, a leading '+' and leading zeros dropped, digit groups of three
// split by ordinary, no-break or thin spaces joined, and the one decimal comma taken as the
// point ("1 234,50" gives "1234.50", "012" gives "12", "+5" gives "5", ",5" gives "0.5").
// Digits are kept as written otherwise (no rounding, trailing zeros stay), so a value the register
// wrote comes back as the same text. Empty text, text with anything else in it ("12 руб",
// "1,234,56", "1 23") gives nothing.
std::optional<QString> jsonNumberText(QStringView text);

// Whether jsonNumberText gives the text back unchanged: the usual cell, a number written as JSON
// writes it, which may then go out as it is, no text made for it.
bool isJsonNumberAsWritten(QStringView text);

}  // namespace korslenta
