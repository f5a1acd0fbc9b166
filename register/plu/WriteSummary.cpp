#include "register/plu/WriteSummary.h"

#include "register/plu/PluRecord.h"

namespace korslenta {

QString errorCodeText(const QString& code) {
    if (code == u"x3C") return QStringLiteral(" Товар уже существует");
    if (code == u"xC2") return QStringLiteral(" Неверный параметр");
    return QStringLiteral(" Ошибка ( ") + code + QStringLiteral(" )");
}

QString writeSummary(const QStringList& answers, int* refusedRecords) {
    QStringList codes;
    QStringList errors;
    for (const QString& answer : answers) {
        codes += memberValues(answer, kCodePattern);
        errors += memberValues(answer, kErrorPattern);
    }
    if (refusedRecords) *refusedRecords = static_cast<int>(std::max(codes.size(), errors.size()));

    QString summary;
    if (codes.isEmpty()) summary = QStringLiteral("завершено");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        summary += QStringLiteral(" Ошибка в коде ") + codes[i];
        if (i < errors.size()) summary += errorCodeText(errors[i]);
    }
    for (qsizetype i = codes.size(); i < errors.size(); ++i) summary += errorCodeText(errors[i]);
    return summary;
}

}  // namespace korslenta
