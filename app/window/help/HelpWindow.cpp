/*
 * Finds a help page's HTML and shows it in a window of its own. showHelpWindow looks among the
 * owner's children for a window it made for that page; only when there is none does helpPageHtml
 * search the installed folders and then the built-in pages. A window closed with Esc is hidden
 * rather than deleted, so the next call shows it again.
 */
#include "app/window/help/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>

#include "app/window/desktop/WindowFonts.h"
#include "app/window/desktop/WindowPlacement.h"

#ifndef KORSLENTA_PAGES_DIR
#define KORSLENTA_PAGES_DIR "/usr/share/korslenta"
#endif

namespace korslenta {

namespace {

constexpr QSize kHelpWindowSize(640, 560);

QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QStringList installedPageDirs() {
    QStringList dirs = {
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../share/korslenta"),
        QStringLiteral(KORSLENTA_PAGES_DIR), QStringLiteral("/usr/share/korslenta")};
    // With KORSLENTA_PAGES_DIR at its default, the last two entries are equal and one is dropped;
    // the order of the rest stays.
    dirs.removeDuplicates();
    return dirs;
}

QString helpPageHtml(const QString& page) {
    const QString fileName = page + QStringLiteral(".html");
    // readUtf8 gives an empty string for a missing, unreadable or empty file, and the search then
    // goes on to the next folder.
    for (const QString& dir : installedPageDirs())
        if (const QString html = readUtf8(QDir(dir).filePath(fileName)); !html.isEmpty())
            return html;
    return readUtf8(QStringLiteral(":/korslenta/pages/") + fileName);
}

namespace {

// Esc closes a help window, as it closes other programs' help and dialogs. While a register
// command runs, the program-wide Esc (cancel) comes first.
class CloseOnEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // The cast holds because the filter is installed on a browser widget.
            static_cast<QWidget*>(watched)->close();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QTextBrowser* showHelpWindow(QWidget* owner, const QString& page) {
    const QString name = QStringLiteral("help:") + page;
    auto* browser = owner->findChild<QTextBrowser*>(name, Qt::FindDirectChildrenOnly);
    if (!browser) {
        browser = new QTextBrowser(owner);
        browser->setObjectName(name);
        browser->setWindowFlag(Qt::Window);
        browser->setOpenExternalLinks(true);
        browser->setFont(windowFont());
        browser->setHtml(helpPageHtml(page));
        // The title is read from the HTML, so it comes after setHtml.
        browser->setWindowTitle(browser->documentTitle());
        browser->resize(kHelpWindowSize);
        centreOn(*browser, owner);  // not at the screen's corner, under the main window
        browser->installEventFilter(new CloseOnEscape(browser));
    }
    browser->show();
    browser->raise();
    browser->activateWindow();
    return browser;
}

}  // namespace korslenta
