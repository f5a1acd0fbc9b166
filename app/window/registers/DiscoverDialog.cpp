#include "app/window/registers/DiscoverDialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <optional>

#include "app/window/desktop/WindowPlacement.h"
#include "register/discover/AddressRanges.h"

namespace korslenta {

namespace {

enum Column { kAddressColumn, kModelColumn, kSerialColumn, kLoginColumn };
constexpr int kIndexRole = Qt::UserRole;
constexpr int kRegisterRole = Qt::UserRole + 1;
constexpr QSize kDialogSize(600, 400);

// Enter in a field of the search starts it, rather than picking a register.
class SearchOnEnter : public QObject {
public:
    SearchOnEnter(QObject* parent, std::function<void()> search)
        : QObject(parent), search_(std::move(search)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                search_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> search_;
};

struct Row {
    QString model;
    QString serial;
    QString login;
    QString why;  // the tooltip of the row
};

// What a found address shows; nothing for an address that is no register and asks for no login.
std::optional<Row> rowOf(const ProbeResult& r) {
    using Kind = ProbeResult::Kind;
    if (r.kind == Kind::cashRegister)
        return Row{
            r.model, r.serial, r.digest ? QStringLiteral("Digest") : QStringLiteral("нет"), {}};
    if (r.kind == Kind::basicLogin)
        return Row{{},
                   {},
                   QStringLiteral("Basic: не опрошен"),
                   QStringLiteral("Просит вход Basic, который передал бы пароль открытым текстом: "
                                  "при поиске ему пароль не посылается. Если это ваш РРО, "
                                  "выберите его и подключитесь.")};
    if (r.kind == Kind::notRegister && r.refusal == ProbeResult::Refusal::credentials)
        return Row{{},
                   {},
                   r.digest ? QStringLiteral("Digest: пароль не подошёл")
                            : QStringLiteral("пароль не подошёл"),
                   QStringLiteral("Не принял пользователя и пароль по умолчанию. Если это ваш "
                                  "РРО, выберите его и подключитесь: окно спросит пароль.")};
    return std::nullopt;
}

}  // namespace

DiscoverDialog::DiscoverDialog(QWidget* parent, const DiscoverScope& scope,
                               const RegisterSettings& settings)
    : QDialog(parent),
      scope_(scope),
      settings_(discoverSettings(settings)),
      ranges_(new QLineEdit(scope.ranges.join(QStringLiteral(", ")), this)),
      port_(new QSpinBox(this)),
      searchButton_(new QPushButton(QStringLiteral("Искать"), this)),
      progress_(new QProgressBar(this)),
      results_(new QTreeWidget(this)),
      status_(new QLabel(this)),
      chooseButton_(new QPushButton(QStringLiteral("Выбрать"), this)),
      cancelButton_(new QPushButton(QStringLiteral("Отмена"), this)) {
    setObjectName(QStringLiteral("discoverDialog"));
    setWindowTitle(QStringLiteral("Найти в сети"));
    ranges_->setObjectName(QStringLiteral("discoverRanges"));
    port_->setObjectName(QStringLiteral("discoverPort"));
    port_->setRange(1, 65535);
    port_->setValue(scope.port);
    searchButton_->setObjectName(QStringLiteral("discoverSearchButton"));
    progress_->setObjectName(QStringLiteral("discoverProgress"));
    results_->setObjectName(QStringLiteral("discoverResults"));
    status_->setObjectName(QStringLiteral("discoverStatus"));
    status_->setWordWrap(true);
    chooseButton_->setObjectName(QStringLiteral("discoverChooseButton"));
    cancelButton_->setObjectName(QStringLiteral("discoverCancelButton"));

    results_->setHeaderLabels({QStringLiteral("Адрес"), QStringLiteral("Модель"),
                               QStringLiteral("Заводской номер"), QStringLiteral("Вход")});
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setAllColumnsShowFocus(true);
    results_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    results_->header()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    auto* where = new QHBoxLayout;
    auto* rangesLabel = new QLabel(QStringLiteral("Сети:"), this);
    rangesLabel->setBuddy(ranges_);
    where->addWidget(rangesLabel);
    where->addWidget(ranges_, 1);
    auto* portLabel = new QLabel(QStringLiteral("Порт:"), this);
    portLabel->setBuddy(port_);
    where->addWidget(portLabel);
    where->addWidget(port_);
    where->addWidget(searchButton_);
    layout->addLayout(where);
    layout->addWidget(progress_);
    layout->addWidget(results_, 1);
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(chooseButton_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton_, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    chooseButton_->setDefault(true);
    for (QPushButton* button : {searchButton_, cancelButton_}) button->setAutoDefault(false);
    auto* enter = new SearchOnEnter(this, [this] { search(); });
    ranges_->installEventFilter(enter);
    port_->installEventFilter(enter);
    connect(searchButton_, &QPushButton::clicked, this, &DiscoverDialog::search);
    connect(buttons, &QDialogButtonBox::accepted, this, &DiscoverDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DiscoverDialog::reject);
    connect(results_, &QTreeWidget::itemDoubleClicked, this, &DiscoverDialog::accept);
    connect(results_, &QTreeWidget::currentItemChanged, this, [this] {
        if (!settingCurrent_) pickedByUser_ = true;
        updateButtons();
    });

    resize(kDialogSize);
    centreOn(*this, parent);
    updateButtons();
}

DiscoverDialog::~DiscoverDialog() {
    stopNow();
}

QString DiscoverDialog::pick(QWidget* parent, const DiscoverScope& scope,
                             const RegisterSettings& settings) {
    DiscoverDialog dialog(parent, scope, settings);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenAddress() : QString();
}

void DiscoverDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    search();
}

void DiscoverDialog::search() {
    stopNow();
    results_->clear();
    done_ = registers_ = logins_ = others_ = 0;
    stopping_ = false;
    pickedByUser_ = false;
    addresses_.clear();
    progress_->setRange(0, 1);
    progress_->setValue(0);
    const QStringList ranges =
        ranges_->text().split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    try {
        if (ranges.isEmpty())
            throw AddressRangeError(
                QStringLiteral("Не заданы сети для поиска: впишите, например, 192.168.0.0/24")
                    .toStdString());
        std::uint64_t total = 0;
        for (const QString& range : ranges) total += parseAddressRange(range).size();
        if (total > kMaxAddressesUnforced)
            throw AddressRangeError(QStringLiteral("%1 адресов — больше %2: сузьте диапазон")
                                        .arg(total)
                                        .arg(kMaxAddressesUnforced)
                                        .toStdString());
        addresses_ = discoveryAddresses(ranges, port_->value(), false);
        searchedPort_ = port_->value();
    } catch (const AddressRangeError& e) {
        status_->setText(QString::fromUtf8(e.what()));
        updateButtons();
        return;
    }

    const unsigned generation = ++generation_;
    cancellation_.reset();
    progress_->setRange(0, int(addresses_.size()));
    RegisterSettings settings = settings_;
    settings.connectTimeout = scope_.connectTimeout;
    settings.readTimeout = scope_.readTimeout;
    worker_ = std::thread([this, generation, addresses = addresses_, settings] {
        discoverRegisters(
            addresses, settings, kDiscoverJobs,
            [this, generation](qsizetype index, const ProbeResult& result) {
                QMetaObject::invokeMethod(
                    this, [this, generation, index, result] { probed(generation, index, result); },
                    Qt::QueuedConnection);
            },
            &cancellation_);
        QMetaObject::invokeMethod(
            this, [this, generation] { ended(generation); }, Qt::QueuedConnection);
    });
    showProgress();
    updateButtons();
}

void DiscoverDialog::stopNow() {
    if (!worker_.joinable()) return;
    cancellation_.cancel();
    worker_.join();
}

void DiscoverDialog::probed(unsigned generation, qsizetype index, const ProbeResult& result) {
    if (generation != generation_) return;
    ++done_;
    const std::optional<Row> row = rowOf(result);
    if (result.kind == ProbeResult::Kind::cashRegister)
        ++registers_;
    else if (row)
        ++logins_;
    else if (result.kind == ProbeResult::Kind::notRegister)
        ++others_;
    if (row) {
        auto* item = new QTreeWidgetItem(
            QStringList{addresses_[index], row->model, row->serial, row->login});
        item->setData(kAddressColumn, kIndexRole, qlonglong(index));
        item->setData(kAddressColumn, kRegisterRole,
                      result.kind == ProbeResult::Kind::cashRegister);
        for (int column = 0; column < results_->columnCount(); ++column)
            item->setToolTip(column, row->why);
        // In the order of the addresses, whatever order the answers came in.
        int at = 0;
        while (at < results_->topLevelItemCount() &&
               results_->topLevelItem(at)->data(kAddressColumn, kIndexRole).toLongLong() < index)
            ++at;
        results_->insertTopLevelItem(at, item);
        if (!pickedByUser_) preselect();
    }
    showProgress();
}

// Until the user picks a row, the first register stands picked, so that Enter takes it; a device
// behind a login only when there is no register.
void DiscoverDialog::preselect() {
    QTreeWidgetItem* first = results_->topLevelItem(0);
    for (int i = 0; i < results_->topLevelItemCount(); ++i)
        if (results_->topLevelItem(i)->data(kAddressColumn, kRegisterRole).toBool()) {
            first = results_->topLevelItem(i);
            break;
        }
    settingCurrent_ = true;
    results_->setCurrentItem(first);
    settingCurrent_ = false;
}

void DiscoverDialog::ended(unsigned generation) {
    if (generation != generation_) return;
    if (worker_.joinable()) worker_.join();
    showProgress();
    updateButtons();
}

void DiscoverDialog::showProgress() {
    progress_->setValue(done_);
    QString found = QStringLiteral("найдено РРО: %1").arg(registers_);
    if (logins_ > 0) found += QStringLiteral("; требуют вход: %1").arg(logins_);
    if (others_ > 0) found += QStringLiteral("; ответили, но не РРО: %1").arg(others_);
    const int total = int(addresses_.size());
    if (searching())
        status_->setText(stopping_ ? QStringLiteral("Поиск останавливается…")
                                   : QStringLiteral("Опрошено адресов: %1 из %2; %3")
                                         .arg(done_)
                                         .arg(total)
                                         .arg(found));
    else if (stopping_)
        status_->setText(QStringLiteral("Поиск остановлен: опрошено адресов %1 из %2; %3")
                             .arg(done_)
                             .arg(total)
                             .arg(found));
    else if (registers_ + logins_ == 0)
        status_->setText(QStringLiteral("РРО не найдены: опрошено адресов %1 на порту %2")
                             .arg(done_)
                             .arg(searchedPort_));
    else
        status_->setText(
            QStringLiteral("Поиск закончен: опрошено адресов %1; %2").arg(done_).arg(found));
}

void DiscoverDialog::updateButtons() {
    chooseButton_->setEnabled(results_->currentItem() != nullptr);
}

void DiscoverDialog::accept() {
    const QTreeWidgetItem* item = results_->currentItem();
    if (!item) return;
    chosen_ = item->text(kAddressColumn);
    stopNow();
    QDialog::accept();
}

void DiscoverDialog::reject() {
    if (searching()) {  // the first Отмена stops the search and keeps what it found
        if (!stopping_) {
            stopping_ = true;
            cancellation_.cancel();
            showProgress();
        }
        return;
    }
    QDialog::reject();
}

void DiscoverDialog::closeEvent(QCloseEvent* event) {
    stopNow();
    QDialog::reject();
    event->accept();
}

}  // namespace korslenta
