#pragma once

#include <QString>

#include <exception>

class QFileDevice;

namespace korslenta {

// Why the operating system refused a file or a connection, in Russian: the one place where its
// causes become the user's words, so that no English text ("No such file or directory",
// "Connection reset by peer") stands in a Russian line. From errno as a failed call left it; a
// cause without words of its own is named by its errno name ("системная ошибка EPROTO").
QString systemErrorText(int errorNumber);

// The errno's symbolic name ("ENOSPC") for the log, where support looks it up; empty for 0.
QString systemErrorName(int errorNumber);

// The text followed by the errno's name in parentheses ("нет места на диске (ENOSPC)"), for a
// log line or the command line's standard error; the text alone when there is no errno.
QString withSystemErrorName(const QString& text, int errorNumber);

// Why a file could not be opened, read or written, from the device's error and the errno its
// failed call left (call right after the failure, with errno cleared before the call).
QString fileErrorText(const QFileDevice& file, int errorNumber);

// The words of an exception that ended a step: our own exceptions carry Russian texts; the
// standard library's (no memory, a thread that could not start) get Russian ones here.
QString exceptionText(const std::exception& error);

}  // namespace korslenta
