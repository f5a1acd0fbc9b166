#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korslenta {

// The text a register error code is shown as: " Товар уже существует" (x3C),
// " Неверный параметр" (xC2), otherwise " Ошибка ( code )".
QString errorCodeText(const QString& code);

// One record the register refused: its "Code" value as written in the answer and its "e" value,
// each a null text when the record named none.
struct Refusal {
    QString code;
    QString error;

    bool operator==(const Refusal&) const = default;
};

// The refused records named in the answers of every write request that succeeded, in order, as
// readWriteAnswer reads each: a "Code" and an "e" pair up when they stand in the same object; an
// object that names either counts.
QList<Refusal> refusals(const QStringList& answers);

// One refusal as the summary names it: " Ошибка в коде <code>" and the text of its error, or the
// text of its error alone.
QString refusalText(const Refusal& refusal);

// The closing message of a write, from the same answers: "завершено" unless some refusal names a
// code, then each refusal in order as " Ошибка в коде <code>" followed by the text of its error,
// or by the text of its error alone when it names no code.
QString writeSummary(const QStringList& answers, int* refusedRecords = nullptr);
QString writeSummary(const QList<Refusal>& refused);

// The closing box of a write. Up to kBoxRefusals refusals it shows the summary itself; beyond,
// the first kBoxRefusals refusals one a line and "… и ещё N", with every refusal, one a line, as
// the box's details: a box with thousands of refusals would not fit on any screen.
inline constexpr int kBoxRefusals = 20;
struct SummaryBox {
    QString text;
    QString details;  // empty: no details
};
SummaryBox summaryBox(const QList<Refusal>& refused, const QString& summary);

// The summary on one line with no more than kBoxRefusals refusals: what stands before the
// refusals, the first kBoxRefusals of them and " … и ещё N".
QString shortSummary(const QList<Refusal>& refused, const QString& summary);

}  // namespace korslenta
