// Where a register's password is kept: the key it goes under, and the keyring through QtKeychain,
// with a real Secret Service (gnome-keyring on a bus of the test's own) and with none.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "app/credentials/KeyringCredentialStore.h"

using namespace korslenta;

namespace {

const Credentials kOne{QStringLiteral("1"), QStringLiteral("4711")};
const Credentials kTwo{QStringLiteral("2"), QStringLiteral("пароль 2")};

// A session bus and an unlocked gnome-keyring of their own, in a fresh home, for as long as the
// object lives; the process's environment points at them meanwhile.
class OwnKeyring {
public:
    OwnKeyring() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            return;
        const QString runtime = home_.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        // No service of the system's: only the keyring started below answers.
        const QString config = home_.filePath(QStringLiteral("bus.conf"));
        QFile conf(config);
        conf.open(QIODevice::WriteOnly);
        conf.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        conf.close();
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        if (!bus_.waitForReadyRead(10000)) return;
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                        QStringLiteral("--components=secrets")});
        keyring_.write("test");
        keyring_.closeWriteChannel();
        // Ready once it owns the Secret Service's name on the bus.
        for (int tries = 0; tries < 100 && !ready_; ++tries) {
            QProcess ask;
            ask.start(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                       QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                       QStringLiteral("string:org.freedesktop.secrets")});
            ask.waitForFinished();
            ready_ = ask.readAllStandardOutput().contains("boolean true");
            if (!ready_) QThread::msleep(50);
        }
    }
    ~OwnKeyring() {
        keyring_.kill();
        keyring_.waitForFinished();
        bus_.kill();
        bus_.waitForFinished();
    }
    bool ready() const { return ready_; }
    // What the keyring said, for a skipped test.
    std::string said() { return keyring_.readAllStandardError().toStdString(); }

private:
    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
    bool ready_ = false;
};

}  // namespace

TEST(CredentialStore, KeyIsTheSerialWhenKnownElseTheAddress) {
    EXPECT_EQ(registerKey(QStringLiteral("ZZ-777"), QStringLiteral("127.0.0.1:80")),
              QStringLiteral("serial ZZ-777"));
    EXPECT_EQ(registerKey(QString(), QStringLiteral("127.0.0.1:80")),
              QStringLiteral("address 127.0.0.1:80"));
}

TEST(CredentialStore, SessionStoreKeepsEachRegisterApart) {
    SessionCredentialStore store;
    EXPECT_FALSE(store.find(QStringLiteral("serial A")));
    store.keep(QStringLiteral("serial A"), kOne);
    store.keep(QStringLiteral("serial B"), kTwo);
    store.keep(QStringLiteral("serial A"), kTwo);
    EXPECT_EQ(store.find(QStringLiteral("serial A")), kTwo);
    EXPECT_EQ(store.find(QStringLiteral("serial B")), kTwo);
    EXPECT_FALSE(store.lasting());
}

// No session bus at all: QtKeychain answers with an error, and what is kept lasts for the run.
TEST(CredentialStore, WithoutAKeyringCredentialsLastForTheRun) {
    QTemporaryDir nowhere;
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + nowhere.filePath(QStringLiteral("no-bus")).toUtf8());
    KeyringCredentialStore store;
    store.lookAhead(QStringLiteral("serial A"));  // its failure is waited for, then known
    EXPECT_FALSE(store.lasting());
    EXPECT_FALSE(store.find(QStringLiteral("serial A")));
    store.keep(QStringLiteral("serial A"), kOne);
    EXPECT_EQ(store.find(QStringLiteral("serial A")), kOne);
    EXPECT_FALSE(store.lasting());
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

// A real Secret Service: what one store keeps, a store made afterwards finds.
TEST(CredentialStore, KeyringKeepsCredentialsBeyondTheStore) {
    OwnKeyring keyring;
    if (!keyring.ready())
        GTEST_SKIP() << "no Secret Service from dbus-daemon and gnome-keyring-daemon here: "
                     << keyring.said();
    {
        KeyringCredentialStore store;
        EXPECT_TRUE(store.lasting());
        EXPECT_FALSE(store.find(QStringLiteral("serial A")));
        store.keep(QStringLiteral("serial A"), kOne);
        store.keep(QStringLiteral("address 10.0.0.5"), kTwo);
    }
    KeyringCredentialStore later;
    later.lookAhead(QStringLiteral("serial A"));
    EXPECT_EQ(later.find(QStringLiteral("serial A")), kOne);
    EXPECT_EQ(later.find(QStringLiteral("address 10.0.0.5")), kTwo);
    EXPECT_TRUE(later.lasting());

    // Credentials given while the keyring is still asked for the older ones stand.
    KeyringCredentialStore given;
    given.lookAhead(QStringLiteral("serial A"));
    given.keep(QStringLiteral("serial A"), kTwo);
    EXPECT_EQ(given.find(QStringLiteral("serial A")), kTwo);
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
