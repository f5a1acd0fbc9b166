#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace korslenta::cli {

// One line of UTF-8 text on a standard stream.
inline void printLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

}  // namespace korslenta::cli
