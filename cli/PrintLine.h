#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "core/FileErrors.h"

namespace korslenta::cli {

// One line of UTF-8 text on a standard stream.
inline void printLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

// Flushes standard output. Gives why what was printed there did not all arrive (a full disk
// behind a redirection), or nothing when it did: a table cut short must not pass for the table.
inline std::optional<QString> standardOutputFailure() {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return std::nullopt;
    const int errorNumber = errno;
    return withSystemErrorName(
        errorNumber ? systemErrorText(errorNumber) : QStringLiteral("ошибка записи"), errorNumber);
}

}  // namespace korslenta::cli
