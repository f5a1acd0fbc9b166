// Registers at hand: the address field's drop-down of the registers reached, and the search of
// this PC's networks for registers.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "app/window/MainWindow.h"
#include "app/window/registers/AddressHistory.h"
#include "app/window/registers/LocalNetworks.h"

namespace korslenta {

void MainWindow::showAddressHistory() {
    if (!addressEdit_->isEnabled()) return;  // a command is at work on the address
    fillAddressHistoryMenu();
    addressHistoryMenu_->setMinimumWidth(addressEdit_->geometry().right() -
                                         addressHistoryButton_->x() + 1);
    addressHistoryMenu_->popup(
        addressHistoryButton_->mapToGlobal(QPoint(0, addressHistoryButton_->height())));
}

// Each register as "address<Tab>model, serial": the menu sets what follows the tab apart, as it
// sets a key apart from its command.
void MainWindow::fillAddressHistoryMenu() {
    addressHistoryMenu_->clear();
    const std::vector<ReachedRegister> entries = addressHistory_->entries();
    for (const ReachedRegister& entry : entries) {
        QStringList names;
        for (const QString& name : {entry.model, entry.serial})
            if (!name.isEmpty()) names << name;
        QString caption = entry.address;
        if (!names.isEmpty()) caption += u'\t' + names.join(QStringLiteral(", "));
        // A menu takes "&" for the mark of a key.
        QAction* action =
            addressHistoryMenu_->addAction(caption.replace(u'&', QStringLiteral("&&")));
        const QString address = entry.address;
        connect(action, &QAction::triggered, this, [this, address] {
            addressEdit_->setText(address);
            addressEdit_->setFocus();
        });
    }
    if (entries.empty()) addressHistoryMenu_->addAction(QStringLiteral("(нет)"))->setEnabled(false);
    addressHistoryMenu_->addSeparator();
    addressHistoryMenu_->addAction(findRegistersAction_);
}

QString MainWindow::knownModel() const {
    const QString model = modelLabel_->text();
    return model == kModelCaption ? QString() : model;
}

// The labels name the register of the address only after a connect to it (they are reset when
// the address changes), so what they show belongs to it.
void MainWindow::rememberRegister(const QString& address) {
    addressHistory_->reached({address, knownModel(), knownSerial()});
}

void MainWindow::findRegisters() {
    runCommand([this] {
        DiscoverScope scope;
        if (options_.discoverScope)
            scope = options_.discoverScope();
        else
            scope.ranges = localNetworkRanges();
        RegisterSettings settings = state_->link.settings();
        // A search knocks on devices it does not know: they get the defaults, never a password
        // kept for one register.
        settings.user = defaultCredentials_.user;
        settings.password = defaultCredentials_.password;
        const QString address = DiscoverDialog::pick(this, scope, settings);
        if (address.isEmpty()) return;
        addressEdit_->setText(address);
        addressEdit_->setFocus();
    });
}

}  // namespace korslenta
