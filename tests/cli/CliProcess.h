#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace korslenta::testing {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs korslenta-cli with the arguments (and optional standard input) and waits for it.
inline CliRun runCli(const QStringList& arguments, const QByteArray& input = {},
                     int timeoutMs = 60000) {
    QProcess p;
    p.setProgram(QStringLiteral(KORSLENTA_CLI_PATH));
    p.setArguments(arguments);
    p.start();
    p.waitForStarted(5000);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace korslenta::testing
