#include "cli/AddressFile.h"

#include <algorithm>
#include <stdexcept>

#include "cli/Texts.h"
#include "core/FileAccess.h"
#include "register/RegisterLink.h"

namespace korslenta::cli {

QStringList addressesFromText(const QByteArray& text) {
    QStringList addresses;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // The comment goes before the tab split and the trim, so a line holding just a comment
        // becomes empty and is skipped. Trimming also drops the carriage return of a CRLF line.
        const qsizetype comment = line.indexOf(u'#');
        if (comment >= 0) line.truncate(comment);
        const QString address = line.section(u'\t', 0, 0).trimmed();
        if (address.isEmpty()) continue;
        if (std::any_of(address.begin(), address.end(), [](QChar c) { return c.isSpace(); }))
            throw std::runtime_error(
                ru(text::kAddressLineWithBlanks).arg(i + 1).arg(address).toStdString());
        if (const std::optional<QString> error = addressError(address))
            throw std::runtime_error(
                ru(text::kAddressLineInvalid).arg(i + 1).arg(*error).toStdString());
        addresses << address;
    }
    return addresses;
}

QStringList readAddressFile(const QString& fileName) {
    const FileContent content = fileName == u"-" ? readStandardInput() : readWholeFile(fileName);
    if (!content.result)
        throw std::runtime_error(
            ru(text::kAddressFileUnreadable).arg(fileName, content.result.logText()).toStdString());
    try {
        return addressesFromText(content.bytes);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(
            (fileName + QStringLiteral(", ") + QString::fromUtf8(e.what())).toStdString());
    }
}

}  // namespace korslenta::cli
