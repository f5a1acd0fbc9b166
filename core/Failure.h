#pragma once

#include <QString>

namespace korslenta {

// What lies behind a failed step of a command. The texts a command shows for a failure stay its
// own; this is the cause as data, for the front ends to print or to act on.
enum class FailureCause {
    None,
    InvalidAddress,        // the address is no host[:port]: nothing was sent
    NoConnection,          // refused, unreachable, no such host
    TimedOut,              // the register went silent, or took too long over its answer
    AuthenticationFailed,  // the credentials were refused
    MalformedAnswer,       // the answer could not be read as HTTP
    HttpStatus,            // an error status other than a refused authentication
    FileUnreadable,        // not found, not a workbook, damaged, too large
    CellErrorValue,        // a cell of the workbook holds an error value
    FileNotWritten,        // the save could not be finished
    Cancelled,             // the user stopped the command
    Other,
};

struct Failure {
    FailureCause cause = FailureCause::None;
    int httpStatus = 0;   // the register's status for HttpStatus and AuthenticationFailed
    QString reason;       // the cause in Russian words, for the user: never a password
    int errorNumber = 0;  // the errno behind a file's failure, named in the log; else 0

    bool failed() const { return cause != FailureCause::None; }
};

}  // namespace korslenta
