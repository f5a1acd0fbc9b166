#pragma once

#include <QString>

#include <optional>

#include "register/RegisterLink.h"

namespace korslenta {

struct ConnectOutcome {
    bool answered = false;  // the register's state arrived
    QString model;          // the last model and serial found in the answer; empty when none
    QString serial;
    QString answer;
    Failure failure;
};

// Asks the register for its state and shows its model and serial in their labels.
ConnectOutcome connectRegister(CommandContext& ctx);

struct RegistrationOutcome {
    bool registered = false;  // the registration request was answered
    Failure failure;          // why it was not
    QString list;             // the register's permitted addresses, as it answered
};

// Enters this PC into the register's permitted addresses (or removes it), then shows the list.
// The list request is not guarded: its failure leaves the command as HttpError.
RegistrationOutcome registerThisPc(CommandContext& ctx);
RegistrationOutcome unregisterThisPc(CommandContext& ctx);

}  // namespace korslenta
