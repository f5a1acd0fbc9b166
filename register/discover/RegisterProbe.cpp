#include "register/discover/RegisterProbe.h"

#include "register/StateRequest.h"
#include "register/StateValues.h"

namespace korslenta {

namespace {

// The connect command's path with nobody to tell: a probe shows nothing, its result says it all.
class ProbeUi : public CommandUi {
public:
    explicit ProbeUi(QString address) : address_(std::move(address)) {}

    void log(const QString&) override {}
    void messageBox(const QString&, const QString&) override {}
    void setModelCaption(const QString&) override {}
    void setCounterCaption(const QString&) override {}
    void setSerialCaption(const QString& text) override { serial_ = text; }
    QString serialCaption() const override { return serial_; }
    QString address() const override { return address_; }

private:
    QString address_;
    QString serial_;
};

// An error status or a refused authentication is an answer over HTTP; every other failure
// (refused, timed out, not HTTP) means nobody speaking HTTP answered.
ProbeResult fromFailure(const HttpError& error, bool digest) {
    ProbeResult result;
    result.digest = digest;
    using Kind = ProbeResult::Kind;
    using Refusal = ProbeResult::Refusal;
    switch (error.cause()) {
        case HttpFailure::Cancelled:
            result.kind = Kind::cancelled;
            break;
        case HttpFailure::BasicNotAnswered:
            result.kind = Kind::basicLogin;
            break;
        case HttpFailure::UnsupportedAlgorithm:
            result.kind = Kind::notRegister;
            result.refusal = Refusal::digestAlgorithm;
            result.detail = QString::fromUtf8(error.what());
            break;
        case HttpFailure::AuthenticationFailed:
            result.kind = Kind::notRegister;
            result.refusal = Refusal::credentials;
            break;
        case HttpFailure::Status:
            result.kind = Kind::notRegister;
            result.refusal = Refusal::status;
            result.status = error.status();
            break;
        default:
            break;
    }
    return result;
}

}  // namespace

ProbeResult probeRegister(const QString& address, const RegisterSettings& settings,
                          const Cancellation* cancellation) {
    ProbeUi ui(address);
    RegisterLink link(settings);
    link.setCancellation(cancellation);
    QString answer;
    bool digest = false;
    try {
        answer = requestState(link, ui, &digest);
    } catch (const HttpError& error) {
        return fromFailure(error, digest);
    }

    const StateValues state = readStateAnswer(answer);
    ProbeResult result;
    result.digest = digest;
    if (state.models.isEmpty() || state.serials.isEmpty()) {
        result.kind = ProbeResult::Kind::notRegister;
        result.refusal = ProbeResult::Refusal::noState;
        return result;
    }
    result.kind = ProbeResult::Kind::cashRegister;
    result.model = state.models.last();
    result.serial = state.serials.last();
    return result;
}

}  // namespace korslenta
