/*
 * Runs two real programs as child processes for the tests. Constructing the emulator blocks until
 * the child has printed where it listens, so address() is ready to go into the arguments of a
 * runCli call. Each runCli call is one blocking run that ends with an exit code and both output
 * streams as text.
 */
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace korslenta::testing {

// The register emulator as a child process on a free loopback port, stopped with the object.
class EmulatorProcess {
public:
    explicit EmulatorProcess(QStringList options) {
        process_.setProgram(QStringLiteral(KORSLENTA_EMULATOR_PATH));
        process_.setArguments(QStringList{"--listen", "127.0.0.1:0"} + options);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(5000)) throw std::runtime_error("the emulator did not start");
        const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
        QString out;
        // One read may bring only part of the announcement, so the pieces are joined before
        // matching. If a wait fails, the constructor throws and ~EmulatorProcess doesn't run, but
        // process_ is already built and its own destructor ends the child.
        while (address_.isEmpty()) {
            if (!process_.waitForReadyRead(5000))
                throw std::runtime_error("the emulator did not report its address: " + process_.readAllStandardError().toStdString());
            out += QString::fromUtf8(process_.readAllStandardOutput());
            if (const auto m = listening.match(out); m.hasMatch()) address_ = m.captured(1);
        }
    }
    ~EmulatorProcess() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs korslenta-cli with the arguments (and optional standard input) and waits for it.
inline CliRun runCli(const QStringList& arguments, const QByteArray& input = {}, int timeoutMs = 60000) {
    QProcess p;
    p.setProgram(QStringLiteral(KORSLENTA_CLI_PATH));
    p.setArguments(arguments);
    p.start();
    p.waitForStarted(5000);
    if (!input.isEmpty()) p.write(input);
    // Gives the child end-of-file, without which a command reading standard input to its end would
    // hang until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    // A crash, or the kill after a timeout, gives -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace korslenta::testing
