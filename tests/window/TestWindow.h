#pragma once

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "app/credentials/CredentialStore.h"
#include "app/window/MainWindow.h"
#include "app/window/grid/ItemGrid.h"
#include "app/window/log/LogPane.h"

// Runs action on the next modal dialog of type T once it is open (file dialogs and boxes run
// their own event loop, so the test acts from a timer inside it).
template <class T>
void whenModal(std::function<void(T*)> action) {
    QTimer::singleShot(10, [action] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()))
            action(dialog);
        else
            whenModal<T>(action);
    });
}

// Gives the next file dialog this file and closes it as chosen. The dialog is looked for among
// the visible windows every 10 ms and closed once it names the file.
inline void chooseInFileDialog(const QString& file) {
    QTimer::singleShot(10, [file] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog || !dialog->isVisible()) continue;
            // The dialog leaves its name field alone while the field has the focus.
            if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
            dialog->selectFile(file);
            if (!dialog->selectedFiles().isEmpty()) {
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
                return;
            }
        }
        chooseInFileDialog(file);
    });
}

// A real main window in a fresh start-up directory, with message boxes and opened pages recorded
// instead of shown, and the registers' passwords kept in memory (never in the desktop's keyring).
// The user's settings and state folder lie in the window's own folder, or in a folder the windows
// of one user share.
struct TestWindow {
    struct Box {
        QString text;
        QString caption;
        QString details;
    };
    struct UserHome {
        QString path;
    };

    // `userSettings`: the user's settings file, shared by windows that are given the same one;
    // the user's state folder lies beside it.
    explicit TestWindow(const QString& startDir = {},
                        std::shared_ptr<korslenta::CredentialStore> credentials =
                            std::make_shared<korslenta::SessionCredentialStore>(),
                        const QString& userSettings = {}) {
        korslenta::WindowOptions options;
        options.credentials = std::move(credentials);
        options.startDir = startDir.isEmpty() ? dir.path() : startDir;
        options.logFile = dir.filePath(QStringLiteral("korslenta.log"));
        options.userSettingsFile =
            userSettings.isEmpty() ? dir.filePath(QStringLiteral("user.ini")) : userSettings;
        options.stateDir =
            QFileInfo(options.userSettingsFile).dir().filePath(QStringLiteral("state"));
        // A search looks where the test says, never on this machine's networks.
        options.discoverScope = [this] { return discoverScope; };
        options.messageBox = [this](QWidget*, const QString& text, const QString& caption,
                                    const QString& details) {
            boxes.push_back({text, caption, details});
            if (onBox) onBox();
        };
        options.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        options.ask = [this](QWidget*, const QString& text, const QString&) {
            return askAnswers && askAnswers(text);
        };
        options.askToSave = [this](QWidget*, const QString& text, const QString&) {
            saveQuestions << text;
            return saveAnswer;
        };
        form = std::make_unique<korslenta::MainWindow>(options);
    }
    explicit TestWindow(const UserHome& home)
        : TestWindow({}, std::make_shared<korslenta::SessionCredentialStore>(),
                     QDir(home.path).filePath(QStringLiteral("user.ini"))) {}

    korslenta::ItemTable& table() { return form->table(); }
    korslenta::ItemGrid& grid() { return child<korslenta::ItemGrid>("itemGrid"); }

    // A control, menu or action of the window by its object name.
    template <class T>
    T& child(const char* name) {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("the window has no %s", name);
        return *found;
    }
    QAction& action(const char* name) { return child<QAction>(name); }
    QPushButton& button(const char* name) { return child<QPushButton>(name); }
    QLabel& label(const char* name) { return child<QLabel>(name); }
    QLineEdit& address() { return child<QLineEdit>("addressEdit"); }
    korslenta::LogPane& logPane() { return child<korslenta::LogPane>("logPane"); }

    bool showActive() {
        form->show();
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    // One typed key, delivered where the keyboard focus is (the grid or its open editor).
    void press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = &grid();
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &down);
        if (QWidget* after = QApplication::focusWidget()) target = after;
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &up);
    }

    void type(const QString& characters) {
        for (QChar ch : characters)
            press(ch == u'\b' ? int(Qt::Key_Backspace) : int(ch.toUpper().unicode()), QString(ch));
    }

    void enter() { press(Qt::Key_Return, QStringLiteral("\r")); }

    QTemporaryDir dir;
    std::vector<Box> boxes;
    std::vector<QUrl> opened;
    std::function<void()> onBox;                              // called as each box is shown
    std::function<bool(const QString& question)> askAnswers;  // none: every question gets "Нет"
    QStringList saveQuestions;  // "Сохранить изменения?" as asked
    korslenta::SaveAnswer saveAnswer = korslenta::SaveAnswer::cancel;
    korslenta::DiscoverScope discoverScope{{QStringLiteral("127.0.0.1")}, 1};  // nobody there
    std::unique_ptr<korslenta::MainWindow> form;
};
