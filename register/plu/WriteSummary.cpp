#include "register/plu/WriteSummary.h"

#include <QHash>

#include <algorithm>
#include <optional>

#include "register/plu/PluRecord.h"

namespace korslenta {

namespace {

// The value of a pattern whose key starts at `key`, or none when no terminator follows (the same
// reading as memberValues: the shortest text up to the first terminator).
std::optional<QString> valueAt(QStringView text, qsizetype key, const ValuePattern& pattern) {
    if (!text.mid(key).startsWith(pattern.key)) return std::nullopt;
    const qsizetype start = key + pattern.key.size();
    const qsizetype end = text.indexOf(pattern.terminator, start);
    if (end < 0) return std::nullopt;
    return text.mid(start, end - start).toString();
}

// Walks one answer as JSON text: strings (with their backslash escapes) are skipped, and each
// "Code" or "e" key found is filed under the innermost object that holds it.
void collectRefusals(QStringView answer, QList<Refusal>& out) {
    // Per object: where its refusal stands in `out`. The text outside any object is object -1.
    QHash<int, qsizetype> open;
    QList<int> objects{-1};
    int nextObject = 0;
    const auto file = [&](bool isCode, const QString& value) {
        const int object = objects.back();
        auto at = open.find(object);
        if (at == open.end() || !(isCode ? out[*at].code : out[*at].error).isNull()) {
            out.append(Refusal{});
            at = open.insert(object, out.size() - 1);
        }
        (isCode ? out[*at].code : out[*at].error) = value;
    };

    bool inString = false;
    for (qsizetype i = 0; i < answer.size(); ++i) {
        const QChar c = answer[i];
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'{') {
            objects.append(nextObject++);
        } else if (c == u'}') {
            if (objects.size() > 1) objects.removeLast();
        } else if (c == u'"') {
            inString = true;
            if (const auto code = valueAt(answer, i, kCodePattern))
                file(true, *code);
            else if (const auto error = valueAt(answer, i, kErrorPattern))
                file(false, *error);
        }
    }
}

}  // namespace

QString errorCodeText(const QString& code) {
    if (code == u"x3C") return QStringLiteral(" Товар уже существует");
    if (code == u"xC2") return QStringLiteral(" Неверный параметр");
    return QStringLiteral(" Ошибка ( ") + code + QStringLiteral(" )");
}

QList<Refusal> refusals(const QStringList& answers) {
    QList<Refusal> out;
    for (const QString& answer : answers) collectRefusals(answer, out);
    return out;
}

QString writeSummary(const QStringList& answers, int* refusedRecords) {
    const QList<Refusal> refused = refusals(answers);
    if (refusedRecords) *refusedRecords = static_cast<int>(refused.size());
    return writeSummary(refused);
}

QString writeSummary(const QList<Refusal>& refused) {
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
    QStringList shown = lines.mid(0, kBoxRefusals);
    shown << QStringLiteral("… и ещё %1").arg(lines.size() - kBoxRefusals);
    return {shown.join(u'\n'), lines.join(u'\n')};
}

QString shortSummary(const QList<Refusal>& refused, const QString& summary) {
    const QString all = writeSummary(refused);
    if (refused.size() <= kBoxRefusals || !summary.endsWith(all)) return summary;
    QString out = summary.chopped(all.size());
    for (qsizetype i = 0; i < kBoxRefusals; ++i) out += refusalText(refused[i]);
    return out + QStringLiteral(" … и ещё %1").arg(refused.size() - kBoxRefusals);
}

}  // namespace korslenta
