#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace korslenta::cli {

// What one register made of a command.
struct RegisterResult {
    QString address;
    bool ok = true;
    QStringList errors;  // plain sentences, without the address
    QStringList notes;   // lines for standard error that are no failure (where a backup went)
    QByteArray table;    // a table for standard output, as UTF-8, written before the text
    QString output;      // text for standard output
    QJsonObject json;    // command-specific members for --json
};

using RegisterJob = std::function<RegisterResult(const QString& address)>;

// Runs the job for every address, at most `jobs` at once, each on its own thread with its own
// state, so one slow or dead register holds up only itself. Results come back in the order of
// the addresses; an exception escaping a job becomes that register's error.
std::vector<RegisterResult> runOnRegisters(const QStringList& addresses, int jobs,
                                           const RegisterJob& job);

}  // namespace korslenta::cli
