#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace korslenta::testing {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Where the writes of a test run back their registers up unless a test names a folder: never
// the folder the tests were started from. Removed when the test program ends.
inline QString testBackupFolder() {
    static const QTemporaryDir folder;
    return folder.path();
}

// A password file as --password-file takes it: one line, readable by its owner only. Kept until
// the test program ends.
inline QString passwordFile(const QString& password) {
    static const QTemporaryDir folder;
    const QString name = QStringLiteral("%1/password-%2").arg(folder.path(), password);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly)) file.write(password.toUtf8() + "\n");
    file.close();
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return name;
}

// Writes a file of these bytes and gives its path back; the test fails when it cannot.
inline QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        << path.toStdString();
    return path;
}

// Where and how a run differs from a plain one.
struct CliRunOptions {
    QString workingDirectory;    // empty: the test's own
    QString standardInputFile;   // instead of the input given
    QString standardOutputFile;  // instead of a pipe (/dev/full for a full disk)
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::function<void()> inChild;  // runs in the child right before the program starts
};

// Runs korslenta-cli with the arguments (and optional standard input) and waits for it.
inline CliRun runCli(const QStringList& arguments, const QByteArray& input = {},
                     int timeoutMs = 60000, CliRunOptions options = {}) {
    QProcess p;
    QProcessEnvironment& environment = options.environment;
    if (!environment.contains(QStringLiteral("KORSLENTA_BACKUP_DIR")))
        environment.insert(QStringLiteral("KORSLENTA_BACKUP_DIR"), testBackupFolder());
    p.setProcessEnvironment(environment);
    p.setProgram(QStringLiteral(KORSLENTA_CLI_PATH));
    p.setArguments(arguments);
    if (!options.workingDirectory.isEmpty()) p.setWorkingDirectory(options.workingDirectory);
    if (!options.standardInputFile.isEmpty()) p.setStandardInputFile(options.standardInputFile);
    if (!options.standardOutputFile.isEmpty()) p.setStandardOutputFile(options.standardOutputFile);
    if (options.inChild) p.setChildProcessModifier(options.inChild);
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
