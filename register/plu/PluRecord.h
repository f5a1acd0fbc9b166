#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

#include "table/Columns.h"

namespace korslenta {

class ItemTable;

// The first "," becomes "." (a decimal comma in the table, a decimal point on the wire); later
// commas stay.
QString applyCommaRule(const QString& text);

// The record text of one table row: {"Code":..,"Name":"..",..,"Flg":..}, followed by a comma.
// Cell texts go in as they are: no trimming, no escaping.
QString recordText(const ItemTable& table, int row);

// An array of records built as text: starts as "[", takes record texts (each ending with ","),
// and is closed by dropping its last character and appending "]" (so an empty one becomes "]").
class ArrayText {
public:
    void append(const QString& record) { text_ += record; }
    QString close() const { return text_.chopped(1) + u']'; }
    bool isEmpty() const { return text_.size() == 1; }
    void clear() { text_ = QStringLiteral("["); }

private:
    QString text_ = QStringLiteral("[");
};

// A value pattern: a key, then the shortest text up to the first terminator after it.
struct ValuePattern {
    QStringView key;
    QStringView terminator;
};

inline constexpr ValuePattern kCodePattern{u"\"Code\":", u","};
inline constexpr ValuePattern kNamePattern{u"\"Name\":\"", u"\","};
inline constexpr ValuePattern kPricePattern{u"\"Price\":", u","};
inline constexpr ValuePattern kDepPattern{u"\"Dep\":", u","};
inline constexpr ValuePattern kGrpPattern{u"\"Grp\":", u","};
inline constexpr ValuePattern kTaxPattern{u"\"Tax\":", u","};
inline constexpr ValuePattern kQtyPattern{u"\"Qty\":", u","};
inline constexpr ValuePattern kFlgPattern{u"\"Flg\":", u"}"};
inline constexpr ValuePattern kErrorPattern{u"\"e\":\"", u"\""};

// The member patterns in column order (kCodeColumn Code ... kFlagsColumn Flg).
inline constexpr ValuePattern kMemberPatterns[kColumnCount] = {
    kCodePattern, kNamePattern, kPricePattern, kDepPattern,
    kGrpPattern,  kTaxPattern,  kQtyPattern,   kFlgPattern};

// Every value the pattern captures in the text, in order. Matching is case-sensitive, values may
// span lines, matches never overlap (each search starts where the previous match ended), and a
// value is taken exactly as it stands. Linear in the length of the text.
QStringList memberValues(QStringView text, const ValuePattern& pattern);

// memberValues of each of the eight member patterns, in column order, found in one walk over the
// text instead of eight: every member key starts with a double quote followed by a letter no
// other member key starts with, so each quote tells which pattern, if any, may match there.
using MemberColumns = std::array<QStringList, kColumnCount>;
MemberColumns allMemberValues(QStringView text);

// The same values handed one by one to `take` as they stand in the text, the columns interleaved
// (each column's values still in their order).
void forEachMemberValue(QStringView text,
                        const std::function<void(int column, QString&& value)>& take);

}  // namespace korslenta
