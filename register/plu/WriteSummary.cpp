/*
 * Turns the register's answers to a write into the texts a user sees. Raw answers become a list of
 * refusals, each refusal becomes a phrase that starts with a space, and the phrases are joined
 * into one message that the last two functions shorten when the list is long.
 */
#include "register/plu/WriteSummary.h"

#include <algorithm>

#include "register/plu/WriteAnswer.h"

namespace korslenta {

QString errorCodeText(const QString& code) {
    if (code == u"x3C") return QStringLiteral(" Товар уже существует");
    if (code == u"xC2") return QStringLiteral(" Неверный параметр");
    return QStringLiteral(" Ошибка ( ") + code + QStringLiteral(" )");
}

QList<Refusal> refusals(const QStringList& answers) {
    QList<Refusal> out;
    for (const QString& answer : answers) out += readWriteAnswer(answer).refusals;
    return out;
}

QString writeSummary(const QStringList& answers, int* refusedRecords) {
    const QList<Refusal> refused = refusals(answers);
    if (refusedRecords) *refusedRecords = static_cast<int>(refused.size());
    return writeSummary(refused);
}

QString writeSummary(const QList<Refusal>& refused) {
    // Null and empty differ here: a code given as empty text still counts as named. One refusal
    // with only the error x3C gives "завершено Товар уже существует".
    const bool anyCode = std::any_of(refused.begin(), refused.end(),
                                     [](const Refusal& r) { return !r.code.isNull(); });
    QString summary = anyCode ? QString() : QStringLiteral("завершено");
    for (const Refusal& r : refused) summary += refusalText(r);
    return summary;
}

QString refusalText(const Refusal& refusal) {
    QString text;
    if (!refusal.code.isNull()) text += QStringLiteral(" Ошибка в коде ") + refusal.code;
    if (!refusal.error.isNull()) text += errorCodeText(refusal.error);
    return text;
}

SummaryBox summaryBox(const QList<Refusal>& refused, const QString& summary) {
    if (refused.size() <= kBoxRefusals) return {summary, {}};
    QStringList lines;
    for (const Refusal& r : refused) lines << refusalText(r).trimmed();
    // With 23 refusals the box shows 20 lines and "… и ещё 3", while the details hold 23 lines.
    QStringList shown = lines.mid(0, kBoxRefusals);
    shown << QStringLiteral("… и ещё %1").arg(lines.size() - kBoxRefusals);
    return {shown.join(u'\n'), lines.join(u'\n')};
}

QString shortSummary(const QList<Refusal>& refused, const QString& summary) {
    const QString all = writeSummary(refused);
    // The refusals can be cut off by length only when the summary really ends with their text; any
    // other message comes back whole.
    if (refused.size() <= kBoxRefusals || !summary.endsWith(all)) return summary;
    QString out = summary.chopped(all.size());
    for (qsizetype i = 0; i < kBoxRefusals; ++i) out += refusalText(refused[i]);
    return out + QStringLiteral(" … и ещё %1").arg(refused.size() - kBoxRefusals);
}

}  // namespace korslenta
