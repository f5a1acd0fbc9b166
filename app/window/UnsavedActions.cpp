// The table the user has not saved: the questions before the window closes over it or a command
// replaces it, and the table a window left behind when it ended without closing.
#include <QDateTime>

#include "app/window/MainWindow.h"
#include "app/window/grid/ItemGrid.h"
#include "app/window/unsaved/UnsavedWork.h"

namespace korslenta {

namespace {

QString unsavedNote(const ItemTable& table) {
    QString note = QStringLiteral(
        "В таблице есть изменения, не сохранённые в файл и не записанные "
        "в РРО");
    if (const int marked = markedCells(table); marked > 0)
        note += QStringLiteral(" (изменённых ячеек: %1)").arg(marked);
    return note + u'.';
}

}  // namespace

bool MainWindow::mayCloseOverUnsavedTable() {
    // An open cell editor has handed every character to its cell already; closed, its edit is
    // one step like any other.
    itemGrid_->closeOpenEditor();
    if (!unsaved_->hasChanges()) return true;
    const QString question =
        QStringLiteral("Сохранить изменения?\n\n") + unsavedNote(state_->table);
    switch (options_.askToSave(this, question, kCaptionProgram)) {
        case SaveAnswer::save: {
            bool saved = false;
            runCommand([&] { saved = saveChosenWorkbook(); });
            return saved;
        }
        case SaveAnswer::discard:
            return true;
        case SaveAnswer::cancel:
            return false;
    }
    return false;
}

bool MainWindow::mayReplaceUnsavedTable(const QString& question) {
    itemGrid_->closeOpenEditor();
    if (!unsaved_->hasChanges()) return true;
    return options_.ask(this, unsavedNote(state_->table) + QStringLiteral("\n\n") + question,
                        kCaptionProgram);
}

void MainWindow::offerLeftTable() {
    UnsavedTableFile& file = unsaved_->file();
    while (std::optional<UnsavedTableFile::LeftFile> left = file.takeLeftFile()) {
        QString error;
        const std::optional<TableSnapshot> kept = UnsavedTableFile::read(*left, error);
        if (!kept) {
            const QString aside = UnsavedTableFile::setAside(*left);
            QString text = QStringLiteral(
                               "Таблица, не сохранённая при прошлом запуске, не "
                               "восстановлена: файл %1 не прочитан: %2.")
                               .arg(left->path, error);
            if (!aside.isEmpty()) text += QStringLiteral("\nФайл оставлен как %1.").arg(aside);
            ui_->log(text);
            ui_->messageBox(text, kCaptionError);
            continue;
        }
        ItemTable shown;
        kept->restoreInto(shown);
        const QString question = QStringLiteral(
                                     "Восстановить таблицу, не сохранённую при прошлом запуске?\n\n"
                                     "Сохранена %1; товаров: %2, изменённых ячеек: %3.")
                                     .arg(left->saved.toString(QStringLiteral("dd.MM.yyyy HH:mm")))
                                     .arg(korslenta::countCodes(shown))
                                     .arg(markedCells(shown));
        if (!options_.ask(this, question, kCaptionProgram)) {
            UnsavedTableFile::discard(*left);
            continue;
        }
        runCommand([&] {
            itemGrid_->closeOpenEditor();
            const auto step = rememberTable();
            kept->restoreInto(state_->table);
            countCodes();
        });
        ui_->log(QStringLiteral("восстановлена таблица, не сохранённая при прошлом запуске: ") +
                 left->path);
        // Until it is saved, this window keeps the table in the same file.
        file.adopt(std::move(*left));
        return;
    }
}

}  // namespace korslenta
