// The help menu and the exit.
#include <QDir>
#include <QFileInfo>

#include "app/window/BuildInfo.h"
#include "app/window/HelpWindow.h"
#include "app/window/TForm1.h"

namespace {

const QString kAboutCaption = QStringLiteral("О программе");

// A page put into the start folder is handed to the desktop as before; without one (an installed
// program, or a desktop that cannot show .mht pages) our own page opens in our own window.
void openHelpPage(TForm1& form, const korslenta::UrlOpener& openUrl, const QString& page) {
    const QString mht = page + QStringLiteral(".mht");
    if (QFileInfo::exists(QDir(form.state().startDir).filePath(mht)))
        openUrl(korslenta::pageUrl(form.state().startDir, mht));
    else
        korslenta::showHelpWindow(&form, page);
}

}  // namespace

void TForm1::N6Click() {
    close();
}

void TForm1::N17Click() {
    runCommand([this] { openHelpPage(*this, options_.openUrl, QStringLiteral("Help")); });
}

void TForm1::N18Click() {
    runCommand([this] { openHelpPage(*this, options_.openUrl, QStringLiteral("Error")); });
}

void TForm1::N19Click() {
    runCommand(
        [this] { options_.openUrl(QUrl(QString::fromUtf8(korslenta::build::kDeveloperUrl))); });
}

void TForm1::N20Click() {
    runCommand([this] {
        ui().messageBox(
            QStringLiteral("%1\nВерсия %2\nЭлектронная почта: %3")
                .arg(korslenta::kWindowCaption, QString::fromUtf8(korslenta::build::kVersion),
                     QString::fromUtf8(korslenta::build::kContactEmail)),
            kAboutCaption);
    });
}
