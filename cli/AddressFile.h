#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korslenta::cli {

// The addresses of an -A file: one a line, as -a takes them. Blank lines and everything from "#"
// on are skipped, and a line of discover's output (ADDRESS<TAB>MODEL<TAB>SERIAL) gives its
// address, so its output can be saved and fed back as it is. Throws std::runtime_error with a
// Russian sentence naming the line for a line with blanks inside its address.
QStringList addressesFromText(const QByteArray& text);

// The same for a file ("-": standard input). Throws std::runtime_error when it cannot be read.
QStringList readAddressFile(const QString& fileName);

}  // namespace korslenta::cli
