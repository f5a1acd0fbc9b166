// The help menu.
#include <QDir>
#include <QFileInfo>

#include "app/window/BuildInfo.h"
#include "app/window/MainWindow.h"
#include "app/window/help/HelpWindow.h"

namespace korslenta {

namespace {

const QString kAboutCaption = QStringLiteral("О программе");

}  // namespace

// A page put into the start folder is handed to the desktop as before; without one (an installed
// program, or a desktop that cannot show .mht pages) our own page opens in our own window.
void MainWindow::openHelpPage(const QString& page) {
    const QString mht = page + QStringLiteral(".mht");
    if (QFileInfo::exists(QDir(state_->startDir).filePath(mht)))
        options_.openUrl(pageUrl(state_->startDir, mht));
    else
        showHelpWindow(this, page);
}

void MainWindow::showConnectionHelp() {
    runCommand([this] { openHelpPage(QStringLiteral("Help")); });
}

void MainWindow::showRegisterErrors() {
    runCommand([this] { openHelpPage(QStringLiteral("Error")); });
}

void MainWindow::openDeveloperPage() {
    runCommand([this] { options_.openUrl(QUrl(QString::fromUtf8(build::kDeveloperUrl))); });
}

void MainWindow::showAbout() {
    runCommand([this] {
        ui().messageBox(QStringLiteral("%1\nВерсия %2\nЭлектронная почта: %3")
                            .arg(kWindowCaption, QString::fromUtf8(build::kVersion),
                                 QString::fromUtf8(build::kContactEmail)),
                        kAboutCaption);
    });
}

}  // namespace korslenta
