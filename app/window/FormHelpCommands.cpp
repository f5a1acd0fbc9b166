// The help menu and the exit.
#include "app/window/BuildInfo.h"
#include "app/window/TForm1.h"

namespace {

const QString kAboutCaption = QStringLiteral("О программе");

}  // namespace

void TForm1::N6Click() {
    close();
}

void TForm1::N17Click() {
    runCommand([this] { options_.openUrl(korslenta::pageUrl(state().startDir, "Help.mht")); });
}

void TForm1::N18Click() {
    runCommand([this] { options_.openUrl(korslenta::pageUrl(state().startDir, "Error.mht")); });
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
