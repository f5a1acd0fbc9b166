#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <string_view>

#include "table/Columns.h"

namespace korslenta {

namespace json {
class Utf8Text;
}

// The members of a PLU record in column order (kCodeColumn Code ... kFlagsColumn Flg).
// With their lengths: every member of every record is looked up among them.
inline constexpr std::string_view kMemberNames[kColumnCount] = {"Code", "Name", "Price", "Dep",
                                                                "Grp",  "Tax",  "Qty",   "Flg"};

// The register's records as columns: value n of every column belongs to record n.
using MemberColumns = std::array<QStringList, kColumnCount>;

// The PLU table answer read as JSON by member name, or why it cannot be.
struct PluTableReading {
    MemberColumns columns;
    // Empty when the answer is a table; else the fault, naming the first record (counted from 1)
    // and member at fault: "запись 3: нет поля Qty".
    QString fault;

    bool read() const { return fault.isEmpty(); }
    qsizetype records() const { return columns[kCodeColumn].size(); }
};

// The answer must be one JSON array of objects, each with the eight members: a string for Name,
// a number for the others (or a string that holds one JSON number, taken as that number). Any
// blanks, any member order, every escape; members beyond the eight are read over. A number keeps
// its text as the register wrote it, so a cell holds what the register holds; a name is decoded.
// Anything else fails whole, with no column filled.
PluTableReading readPluTableAnswer(const json::Utf8Text& answer);
PluTableReading readPluTableAnswer(QStringView answer);

}  // namespace korslenta
