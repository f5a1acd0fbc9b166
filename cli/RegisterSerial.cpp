#include "cli/RegisterSerial.h"

#include <QJsonValue>

#include <exception>

#include "register/StateRequest.h"
#include "register/StateValues.h"

namespace korslenta::cli {

void reportSerial(RegisterResult& r, RegisterSession& s) {
    QJsonValue serial;
    try {
        const QStringList serials = readStateAnswer(requestState(s.link, s.ui)).serials;
        if (!serials.isEmpty()) serial = serials.last();
    } catch (const std::exception&) {
        // A register that answered the command but not this question keeps its result.
    }
    r.json[QStringLiteral("serial")] = serial;
}

}  // namespace korslenta::cli
