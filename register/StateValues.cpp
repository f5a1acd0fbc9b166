#include "register/StateValues.h"

namespace korslenta {

QStringList lazyValues(const QString& text, const QString& key, const QString& terminator) {
    QStringList values;
    qsizetype from = 0;
    for (;;) {
        const qsizetype keyAt = text.indexOf(key, from);
        if (keyAt < 0) break;
        const qsizetype valueAt = keyAt + key.size();
        const qsizetype end = text.indexOf(terminator, valueAt);
        // Without a terminator after this key, no later key can have one either.
        if (end < 0) break;
        values << text.mid(valueAt, end - valueAt);
        from = end + terminator.size();
    }
    return values;
}

QStringList modelValues(const QString& stateAnswer) {
    return lazyValues(stateAnswer, QStringLiteral("\"model\":\""), QStringLiteral("\""));
}

QStringList serialValues(const QString& stateAnswer) {
    return lazyValues(stateAnswer, QStringLiteral("\"serial\":\""), QStringLiteral("\","));
}

}  // namespace korslenta
