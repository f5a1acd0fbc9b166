#pragma once

#include <QDialog>
#include <QStringList>

#include <chrono>
#include <thread>

#include "core/Settings.h"
#include "http/Cancellation.h"
#include "register/discover/Discover.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace korslenta {

// Where a search looks, and how long it waits at each address.
struct DiscoverScope {
    QStringList ranges;  // as discover takes them: "192.168.0.0/24", "10.0.0.5-60", one address
    int port = 80;
    std::chrono::milliseconds connectTimeout = kDiscoverConnectTimeout;
    std::chrono::milliseconds readTimeout = kDiscoverReadTimeout;
};

// "Найти в сети": searches the ranges for registers as discover does (Digest answered, Basic
// never) and lists what answers like a register: address, model, serial and the login it asks
// for. The search starts as the dialog opens and runs beside it, with its progress; "Отмена" (or
// Esc) stops it at once and keeps what was found, and then closes the dialog. The ranges and the
// port can be changed and searched again. "Выбрать" (Enter, a double click) gives the address.
class DiscoverDialog : public QDialog {
    Q_OBJECT

public:
    DiscoverDialog(QWidget* parent, const DiscoverScope& scope, const RegisterSettings& settings);
    ~DiscoverDialog() override;

    bool searching() const { return worker_.joinable(); }
    QString chosenAddress() const { return chosen_; }

    // Opens the dialog modally; the address picked, or nothing.
    static QString pick(QWidget* parent, const DiscoverScope& scope,
                        const RegisterSettings& settings);

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void search();
    // Stops a search under way and waits for its end (before another, and at the end).
    void stopNow();
    void probed(unsigned generation, qsizetype index, const ProbeResult& result);
    void ended(unsigned generation);
    void preselect();
    void showProgress();
    void updateButtons();

    DiscoverScope scope_;
    RegisterSettings settings_;
    QStringList addresses_;  // of the search under way or done
    int searchedPort_ = 80;
    Cancellation cancellation_;
    std::thread worker_;
    unsigned generation_ = 0;  // of the search under way; what an earlier one tells is dropped
    bool started_ = false;
    bool stopping_ = false;      // the user stopped the search
    bool pickedByUser_ = false;  // the user chose a row: the rows that come later leave it
    bool settingCurrent_ = false;
    int done_ = 0;
    int registers_ = 0;
    int logins_ = 0;
    int others_ = 0;
    QString chosen_;

    QLineEdit* ranges_;
    QSpinBox* port_;
    QPushButton* searchButton_;
    QProgressBar* progress_;
    QTreeWidget* results_;
    QLabel* status_;
    QPushButton* chooseButton_;
    QPushButton* cancelButton_;
};

}  // namespace korslenta
