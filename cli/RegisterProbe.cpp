#include "cli/RegisterProbe.h"

#include "cli/CliUi.h"
#include "cli/Texts.h"
#include "register/StateRequest.h"
#include "register/StateValues.h"

namespace korslenta::cli {

namespace {

// An error status or a refused authentication is an answer over HTTP; every other failure
// (refused, timed out, not HTTP) means nobody speaking HTTP answered.
ProbeResult fromFailure(const HttpError& error) {
    ProbeResult result;
    if (error.cause() == HttpFailure::BasicNotAnswered) {
        result.kind = ProbeResult::Kind::basicLogin;
    } else if (error.cause() == HttpFailure::UnsupportedAlgorithm) {
        result.kind = ProbeResult::Kind::notRegister;
        result.reason = ru(text::kProbeDigestAlgorithm).arg(QString::fromUtf8(error.what()));
    } else if (error.cause() == HttpFailure::AuthenticationFailed) {
        result.kind = ProbeResult::Kind::notRegister;
        result.reason = ru(text::kProbeCredentials);
    } else if (error.cause() == HttpFailure::Status) {
        result.kind = ProbeResult::Kind::notRegister;
        result.reason = ru(text::kProbeStatus).arg(error.status());
    }
    return result;
}

}  // namespace

ProbeResult probeRegister(const QString& address, const RegisterSettings& settings) {
    // The connect command's own path; the user interface only records, nothing is shown.
    CliUi ui(address, {}, {});
    RegisterLink link(settings);
    QString answer;
    try {
        answer = requestState(link, ui);
    } catch (const HttpError& error) {
        return fromFailure(error);
    }

    const StateValues state = readStateAnswer(answer);
    const QStringList& models = state.models;
    const QStringList& serials = state.serials;
    ProbeResult result;
    if (models.isEmpty() || serials.isEmpty()) {
        result.kind = ProbeResult::Kind::notRegister;
        result.reason = ru(text::kProbeNoState);
        return result;
    }
    result.kind = ProbeResult::Kind::cashRegister;
    result.model = models.last();
    result.serial = serials.last();
    return result;
}

}  // namespace korslenta::cli
