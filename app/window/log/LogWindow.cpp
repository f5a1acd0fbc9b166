#include "app/window/log/LogWindow.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/window/desktop/WindowPlacement.h"
#include "app/window/log/LogPane.h"

namespace korslenta {

namespace {

constexpr QSize kLogWindowSize(760, 480);

}  // namespace

LogWindow::LogWindow(QWidget* owner, QAction* cancelCommand)
    : QWidget(owner, Qt::Window),
      view_(new LogPane(this, LogPane::kKeptCharacters, true)),
      search_(new QLineEdit(this)),
      notFound_(new QLabel(QStringLiteral("не найдено"), this)) {
    setObjectName(QStringLiteral("logWindow"));
    setWindowTitle(QStringLiteral("Журнал"));
    view_->setObjectName(QStringLiteral("logView"));
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    search_->setObjectName(QStringLiteral("logSearch"));
    search_->setPlaceholderText(QStringLiteral("Найти (Ctrl+F)"));
    search_->setClearButtonEnabled(true);
    notFound_->hide();

    auto* copyAll = new QPushButton(QStringLiteral("Копировать всё"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("logCancel"));
    cancel->setToolTip(QStringLiteral("Прервать выполняемую команду (Esc)"));
    cancel->setEnabled(cancelCommand->isEnabled());
    connect(cancelCommand, &QAction::changed, cancel,
            [cancel, cancelCommand] { cancel->setEnabled(cancelCommand->isEnabled()); });
    connect(cancel, &QPushButton::clicked, cancelCommand, &QAction::trigger);
    connect(copyAll, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(view_->text()); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(search_, 1);
    bar->addWidget(notFound_);
    bar->addWidget(copyAll);
    bar->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus();
        search_->selectAll();
    });
    auto* next = new QShortcut(QKeySequence::FindNext, this);
    connect(next, &QShortcut::activated, this, &LogWindow::findNext);
    connect(search_, &QLineEdit::returnPressed, this, &LogWindow::findNext);
    connect(search_, &QLineEdit::textChanged, notFound_, &QWidget::hide);
    resize(kLogWindowSize);
}

void LogWindow::setLog(const QString& text) {
    view_->setLines(text);
    view_->moveCursor(QTextCursor::End);
}

void LogWindow::appendLine(const QString& line) {
    view_->appendLine(line);
}

void LogWindow::open() {
    if (!placed_) {
        placed_ = true;
        centreOn(*this, parentWidget());
    }
    show();
    raise();
    activateWindow();
}

// From the cursor on, then once more from the start; the match is selected and shown.
void LogWindow::findNext() {
    const QString text = search_->text();
    if (text.isEmpty()) return;
    bool found = view_->find(text);
    if (!found) {
        view_->moveCursor(QTextCursor::Start);
        found = view_->find(text);
    }
    notFound_->setVisible(!found);
}

}  // namespace korslenta
