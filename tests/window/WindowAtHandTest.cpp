// Registers at hand: the address field's drop-down of the registers reached, kept in the user's
// settings, and "Найти в сети…" against registers on loopback addresses of their own (127.0.0.0/8
// is loopback as a whole on Linux; no other network is searched).
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "app/window/registers/AddressHistory.h"
#include "app/window/registers/DiscoverDialog.h"
#include "tests/support/EmulatedRegister.h"
#include "tests/window/TestWindow.h"

using korslenta::testing::EmulatedRegister;

namespace {

std::unique_ptr<EmulatedRegister> emulatorAt(const std::string& host, unsigned short port,
                                             const std::string& serial,
                                             const std::string& model = "Эмулятор РРО",
                                             korslenta::emulator::AuthMode auth = {},
                                             korslenta::emulator::FaultKind fault = {}) {
    korslenta::emulator::RegisterOptions options;
    options.serial = serial;
    options.model = model;
    options.auth.mode = auth;
    options.auth.user = "1";
    options.auth.password = "0";
    options.fault.kind = fault;
    return std::make_unique<EmulatedRegister>(std::move(options),
                                              korslenta::emulator::ListenAddress{host, port});
}

// The entries of a menu as shown, separators left out.
QStringList captions(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator()) texts << action->text();
    return texts;
}

QAction* entry(const QMenu& menu, const QString& address) {
    for (QAction* action : menu.actions())
        if (action->text().section(u'\t', 0, 0) == address) return action;
    return nullptr;
}

// Runs `then` once `ready` holds, looking from the event loop (a modal dialog runs its own);
// after ten seconds it runs all the same, for the checks to say what is missing.
void once(std::function<bool()> ready, std::function<void()> then, int looks = 1000) {
    QTimer::singleShot(10, [=] {
        if (ready() || looks == 0)
            then();
        else
            once(ready, then, looks - 1);
    });
}

// What the search lists, a row a line: address, model, serial, login.
QStringList rows(const QTreeWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c) cells << item->text(c);
        lines << cells.join(u'|');
    }
    return lines;
}

}  // namespace

class AtHandTest : public QObject {
    Q_OBJECT

private slots:
    // Newest first, with model and serial; a read counts, a failed connect does not; at most
    // ten; the same list in the next window with the same settings.
    void theAddressFieldRemembersTheRegistersReached() {
        QTemporaryDir shared;
        const QString settingsFile = shared.filePath("korslenta.conf");
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            korslenta::AddressHistory history(settings);
            for (int i = 1; i <= 9; ++i)
                history.reached({QStringLiteral("10.0.0.%1").arg(i), {}, {}});
        }
        const auto a = emulatorAt("127.0.0.1", 0, "ПБ00000002", "Лента-Т");
        const auto b = emulatorAt("127.0.0.1", 0, "ПБ00000003");
        QString gone;
        {
            EmulatedRegister closed;
            gone = closed.address();
        }
        const QString aEntry = a->address() + QStringLiteral("\tЛента-Т, ПБ00000002");
        const QString bEntry = b->address() + QStringLiteral("\tЭмулятор РРО, ПБ00000003");
        const QStringList older = {"10.0.0.9", "10.0.0.8", "10.0.0.7", "10.0.0.6",
                                   "10.0.0.5", "10.0.0.4", "10.0.0.3", "10.0.0.2"};
        {
            TestWindow w({}, std::make_shared<korslenta::SessionCredentialStore>(), settingsFile);
            QVERIFY(w.showActive());
            for (const QString& address : {a->address(), b->address(), gone}) {
                w.address().setText(address);
                w.button("connectButton").click();
            }
            auto& menu = w.child<QMenu>("addressHistoryMenu");
            w.child<QToolButton>("addressHistoryButton").click();
            QVERIFY(menu.isVisible());
            QCOMPARE(captions(menu), QStringList{bEntry} + QStringList{aEntry} + older +
                                         QStringList{"Найти в сети…"});

            // Picked, it fills the address; the labels wait for a connect. Then a read.
            entry(menu, a->address())->trigger();
            QCOMPARE(w.address().text(), a->address());
            QCOMPARE(w.label("serialLabel").text(), korslenta::kSampleSerial);
            w.button("readButton").click();
            QCOMPARE(w.table().text(0, 1), QString());  // the emulator starts empty
        }
        TestWindow next({}, std::make_shared<korslenta::SessionCredentialStore>(), settingsFile);
        QVERIFY(next.showActive());
        next.address().setFocus();
        QTest::keyClick(&next.address(), Qt::Key_Down, Qt::AltModifier);
        auto& menu = next.child<QMenu>("addressHistoryMenu");
        QVERIFY(menu.isVisible());
        QCOMPARE(captions(menu),
                 QStringList{aEntry} + QStringList{bEntry} + older + QStringList{"Найти в сети…"});
        menu.close();
    }

    // Three registers on one port of three addresses, one behind Digest, one behind Basic, and
    // an address where nobody listens: the list names them in address order; the one picked
    // fills the address and joins the registers reached once connected.
    void findsTheRegistersOfTheNetworks() {
        using korslenta::emulator::AuthMode;
        auto two = emulatorAt("127.0.0.2", 0, "ПБ00000002", "Лента-Т");
        const unsigned short port = two->server.port();
        auto three = emulatorAt("127.0.0.3", port, "ПБ00000003", "Эмулятор РРО", AuthMode::digest);
        auto four = emulatorAt("127.0.0.4", port, "ПБ00000004", "Эмулятор РРО", AuthMode::basic);
        const QString p = QString::number(port);

        TestWindow w;
        w.discoverScope = {{QStringLiteral("127.0.0.1-4")}, port};
        QStringList listed;
        QString status;
        bool preselected = false;  // the first register, whatever answered first
        whenModal<korslenta::DiscoverDialog>([&](korslenta::DiscoverDialog* dialog) {
            once([dialog] { return !dialog->searching(); },
                 [&, dialog] {
                     auto* list = dialog->findChild<QTreeWidget*>("discoverResults");
                     listed = rows(*list);
                     status = dialog->findChild<QLabel*>("discoverStatus")->text();
                     preselected = list->currentItem() == list->topLevelItem(0);
                     list->setCurrentItem(list->topLevelItem(1));
                     dialog->findChild<QPushButton*>("discoverChooseButton")->click();
                 });
        });
        w.action("findRegistersAction").trigger();
        QCOMPARE(listed, (QStringList{"127.0.0.2:" + p + "|Лента-Т|ПБ00000002|нет",
                                      "127.0.0.3:" + p + "|Эмулятор РРО|ПБ00000003|Digest",
                                      "127.0.0.4:" + p + "|||Basic: не опрошен"}));
        QCOMPARE(status, QStringLiteral("Поиск закончен: опрошено адресов 4; найдено РРО: 2; "
                                        "требуют вход: 1"));
        QVERIFY(preselected);
        QCOMPARE(w.address().text(), "127.0.0.3:" + p);
        QCOMPARE(four->requestLog().size(), 1);  // asked, but given no password

        w.button("connectButton").click();
        QCOMPARE(w.label("serialLabel").text(), QStringLiteral("ПБ00000003"));
        auto& menu = w.child<QMenu>("addressHistoryMenu");
        w.child<QToolButton>("addressHistoryButton").click();
        QCOMPARE(captions(menu).first(), "127.0.0.3:" + p + "\tЭмулятор РРО, ПБ00000003");
        menu.close();
    }

    // Отмена stops the search at once, also the address that holds its answer back, and keeps
    // what was found; a second Отмена closes the dialog and leaves the address as it was.
    void cancelStopsTheSearch() {
        auto two = emulatorAt("127.0.0.2", 0, "ПБ00000002");
        const unsigned short port = two->server.port();
        auto silent = emulatorAt("127.0.0.3", port, "ПБ00000003", "Эмулятор РРО", {},
                                 korslenta::emulator::FaultKind::neverAnswer);
        TestWindow w;
        const QString before = w.address().text();
        // Only the cancel can end the wait for the silent one.
        w.discoverScope = {{QStringLiteral("127.0.0.2-3")},
                           port,
                           std::chrono::minutes(10),
                           std::chrono::minutes(10)};
        QString status;
        QStringList listed;
        bool stopped = false;
        whenModal<korslenta::DiscoverDialog>([&](korslenta::DiscoverDialog* dialog) {
            auto* progress = dialog->findChild<QProgressBar*>("discoverProgress");
            auto* cancel = dialog->findChild<QPushButton*>("discoverCancelButton");
            once([progress] { return progress->value() == 1; },
                 [&, dialog, cancel] {
                     cancel->click();
                     once([dialog] { return !dialog->searching(); },
                          [&, dialog, cancel] {
                              stopped = !dialog->searching();
                              status = dialog->findChild<QLabel*>("discoverStatus")->text();
                              listed = rows(*dialog->findChild<QTreeWidget*>("discoverResults"));
                              cancel->click();
                          });
                 });
        });
        w.action("findRegistersAction").trigger();
        QVERIFY(stopped);
        QCOMPARE(status, QStringLiteral("Поиск остановлен: опрошено адресов 1 из 2; найдено "
                                        "РРО: 1"));
        QCOMPARE(listed,
                 QStringList{QStringLiteral("127.0.0.2:%1|Эмулятор РРО|ПБ00000002|нет").arg(port)});
        QCOMPARE(w.address().text(), before);
    }
};

QTEST_MAIN(AtHandTest)
#include "WindowAtHandTest.moc"
