#pragma once

#include <QString>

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

}  // namespace korslenta
