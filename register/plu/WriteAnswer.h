#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "register/plu/WriteSummary.h"

namespace korslenta {

// The register's answer to an add or an update, read as JSON by member name.
struct WriteAnswerReading {
    // False when the body is neither empty nor JSON (a page of HTML, an array cut short): what
    // the register made of the batch is then unknown.
    bool read = false;
    // Every object, at any depth, that names a Code or an e: one refused record each, in the
    // order the objects close. A code is kept as written (a number's own text, a string decoded).
    QList<Refusal> refusals;
};

// An empty body (blanks at most) is the register's acceptance; a JSON body names its refusals,
// whatever its blanks and member order; any other body is not read.
WriteAnswerReading readWriteAnswer(QStringView answer);

}  // namespace korslenta
