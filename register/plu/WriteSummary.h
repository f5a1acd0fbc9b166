#pragma once

#include <QString>
#include <QStringList>

namespace korslenta {

// The text a register error code is shown as: " Товар уже существует" (x3C),
// " Неверный параметр" (xC2), otherwise " Ошибка ( code )".
QString errorCodeText(const QString& code);

// The closing message of a write, from the answers of every write request that succeeded, in
// order. Without any refused code: "завершено" and the texts of the error codes. Otherwise each
// refused code as " Ошибка в коде <code>" with the text of the error at the same position; errors
// beyond the number of codes follow at the end.
QString writeSummary(const QStringList& answers, int* refusedRecords = nullptr);

}  // namespace korslenta
