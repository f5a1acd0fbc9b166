#include "cli/RegisterProbe.h"

#include <QRegularExpression>

#include "cli/CliUi.h"
#include "register/RegisterLink.h"
#include "register/StateValues.h"

namespace korslenta::cli {

namespace {

// The client reports an answer with an error status as "HTTP/1.x STATUS REASON"; every other
// failure (refused, timed out, not HTTP) means nobody speaking HTTP answered.
ProbeResult fromFailure(const HttpError& error) {
    const QString message = QString::fromUtf8(error.what());
    ProbeResult result;
    if (message.startsWith(QStringLiteral("Unsupported hash algorithm"))) {
        result.kind = ProbeResult::Kind::notRegister;
        result.reason = QStringLiteral("401: просит Digest с алгоритмом, отличным от MD5");
        return result;
    }
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.\\d (\\d{3})"));
    const QRegularExpressionMatch match = statusLine.match(message);
    if (!match.hasMatch()) return result;
    result.kind = ProbeResult::Kind::notRegister;
    const int status = match.captured(1).toInt();
    result.reason = status == 401
                        ? QStringLiteral("401: учётные данные не подошли (--user, --password)")
                        : QStringLiteral("ответ %1 на /cgi/state").arg(message.mid(9));
    return result;
}

}  // namespace

ProbeResult probeRegister(const QString& address, const RegisterSettings& settings) {
    // The connect command's own path; the user interface only records, nothing is shown.
    CliUi ui(address, {}, {});
    RegisterLink link(settings);
    ClientRelease release(link);
    HttpClient& client = link.httpsetup(ui);
    QString answer;
    try {
        answer = client.getJoiningUtf8Pairs(link.BaseUrl() + QStringLiteral("/cgi/state"));
    } catch (const HttpError& error) {
        return fromFailure(error);
    }

    const QStringList models = modelValues(answer);
    const QStringList serials = serialValues(answer);
    ProbeResult result;
    if (models.isEmpty() || serials.isEmpty()) {
        result.kind = ProbeResult::Kind::notRegister;
        result.reason = QStringLiteral("ответ на /cgi/state без model и serial");
        return result;
    }
    result.kind = ProbeResult::Kind::cashRegister;
    result.model = models.last();
    result.serial = serials.last();
    return result;
}

}  // namespace korslenta::cli
