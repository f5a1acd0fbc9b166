// Each register's password: asked for when the register refuses the one held, kept per register,
// set from "Настройка → Пароль РРО…". Against the emulator answering with Digest challenges.
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "app/credentials/CredentialStore.h"
#include "app/window/dialogs/CredentialsDialog.h"
#include "tests/support/EmulatedRegister.h"
#include "tests/window/TestWindow.h"

using korslenta::Credentials;
using korslenta::CredentialsDialog;
using korslenta::SessionCredentialStore;

namespace {

korslenta::emulator::Authenticator::Settings digest(const char* password) {
    korslenta::emulator::Authenticator::Settings auth;
    auth.mode = korslenta::emulator::AuthMode::digest;
    auth.user = "1";
    auth.password = password;
    return auth;
}

// Answers each password box, for as long as it lives, with the next password, as a technician
// types it: the user as the box offers it, the password where the cursor stands, Enter; with no
// password left, Cancel. Records what each box held.
struct Typist {
    explicit Typist(QStringList typed = {}) : passwords(std::move(typed)) {
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<CredentialsDialog*>(QApplication::activeModalWidget()))
                answer(box);
        });
        watch.start(10);
    }

    void answer(CredentialsDialog* box) {
        usersOffered << box->findChild<QLineEdit*>(QStringLiteral("credentialsUser"))->text();
        QWidget* focused = box->focusWidget();
        focusedFields << (focused ? focused->objectName() : QString());
        sessionOnlyNoted = box->findChild<QWidget*>(QStringLiteral("credentialsSessionOnly"));
        if (passwords.isEmpty() || !focused) {
            box->reject();
            return;
        }
        QTest::keyClicks(focused, passwords.takeFirst());
        QTest::keyClick(focused, Qt::Key_Return);
    }

    QStringList passwords;
    QStringList usersOffered;
    QStringList focusedFields;
    bool sessionOnlyNoted = false;
    QTimer watch;
};

}  // namespace

class PasswordTest : public QObject {
    Q_OBJECT

private slots:
    // The defaults ("1", "0") are refused: the box opens, the right password reads the table, and
    // the store keeps it for this register; the next read needs no box.
    void refusedPasswordIsAskedForOnceAndKept() {
        korslenta::testing::EmulatedRegister reg(korslenta::emulator::FaultKind::none, digest("7"));
        reg.core.fillWithSamples(3);
        auto store = std::make_shared<SessionCredentialStore>();
        TestWindow w({}, store);
        QVERIFY(w.showActive());
        w.address().setText(reg.address());
        Typist typist({QStringLiteral("7")});

        w.button("readButton").click();

        QCOMPARE(typist.usersOffered, QStringList{QStringLiteral("1")});
        QCOMPARE(typist.focusedFields, QStringList{QStringLiteral("credentialsPassword")});
        QVERIFY(typist.sessionOnlyNoted);  // the stand-in keeps nothing beyond the run
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].text, QStringLiteral("завершено"));
        QCOMPARE(w.table().text(0, 3), QStringLiteral("3"));
        const std::optional<Credentials> kept =
            store->find(korslenta::registerKey({}, reg.address()));
        QVERIFY(kept);
        QCOMPARE(kept->password, QStringLiteral("7"));
        QVERIFY(!w.logPane().toPlainText().contains(QStringLiteral("7\n")));

        // A box now would be a fault: it would be cancelled, and the read would fail.
        w.button("readButton").click();
        QCOMPARE(typist.usersOffered.size(), 1);
        QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
    }

    // A wrong password is asked for once more, then the command fails as a refused request.
    void wrongPasswordIsAskedAgainOnceThenFails() {
        korslenta::testing::EmulatedRegister reg(korslenta::emulator::FaultKind::none, digest("7"));
        auto store = std::make_shared<SessionCredentialStore>();
        TestWindow w({}, store);
        w.address().setText(reg.address());
        w.table().setText(0, 1, QStringLiteral("42"));
        w.askAnswers = [](const QString&) { return true; };  // replace what the test typed
        Typist typist({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("8")});

        w.button("readButton").click();

        QCOMPARE(typist.usersOffered.size(), 2);
        QCOMPARE(w.boxes.size(), size_t(1));
        QCOMPARE(w.boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(w.boxes[0].text, QStringLiteral("Нет связи с РРО. Проверте настройки\nпричина: "
                                                 "неверный логин или пароль (401)"));
        QCOMPARE(w.table().text(0, 1), QStringLiteral("42"));
        QVERIFY(!store->find(korslenta::registerKey({}, reg.address())));
    }

    // Cancel ends the command as a failed request; nothing is kept.
    void cancelEndsTheCommandAsARefusedRequest() {
        korslenta::testing::EmulatedRegister reg(korslenta::emulator::FaultKind::none, digest("7"));
        auto store = std::make_shared<SessionCredentialStore>();
        TestWindow w({}, store);
        w.address().setText(reg.address());
        Typist typist;  // no password to type: Cancel

        w.button("connectButton").click();

        QCOMPARE(typist.usersOffered.size(), 1);
        QCOMPARE(w.boxes.size(), size_t(1));
        QVERIFY(w.boxes[0].text.endsWith(QStringLiteral("неверный логин или пароль (401)")));
    }

    // "Настройка → Пароль РРО…" keeps the password for the register in the address field, and
    // the commands then answer with it.
    void passwordSetFromTheMenuIsUsed() {
        korslenta::testing::EmulatedRegister reg(korslenta::emulator::FaultKind::none, digest("7"));
        reg.core.fillWithSamples(2);
        auto store = std::make_shared<SessionCredentialStore>();
        TestWindow w({}, store);
        w.address().setText(reg.address());
        Typist typist({QStringLiteral("7")});
        w.action("registerPasswordAction").trigger();
        QCOMPARE(typist.usersOffered.size(), 1);

        w.button("readButton").click();

        QCOMPARE(typist.usersOffered.size(), 1);  // no box: the kept password was taken
        QCOMPARE(w.boxes.back().text, QStringLiteral("завершено"));
        QCOMPARE(w.table().text(0, 2), QStringLiteral("2"));
    }
};

QTEST_MAIN(PasswordTest)
#include "WindowPasswordTest.moc"
