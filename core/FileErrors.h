#pragma once

#include <QString>

class QFileDevice;

namespace korslenta {

// Why the operating system refused a file, in Russian: the one place where its causes become the
// user's words, so that no English text ("No such file or directory") stands in a Russian line.
// From errno as a failed call left it.
QString systemErrorText(int errorNumber);

// Why a file could not be opened, read or written, from the device's error and the errno its
// failed call left (call right after the failure).
QString fileErrorText(const QFileDevice& file, int errorNumber);

}  // namespace korslenta
