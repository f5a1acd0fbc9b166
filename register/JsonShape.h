#pragma once

#include <QByteArray>
#include <QStringView>

namespace korslenta {

// True when the text is one complete JSON value (blanks around it allowed) as a real parser reads
// it; no tree is built. A register's table answer must pass before any value is taken from it: a
// compressed, cut-off or foreign answer would otherwise read as a table of fewer items or none.
bool isWholeJson(QStringView text);
bool isWholeJson(const QByteArray& utf8);

}  // namespace korslenta
