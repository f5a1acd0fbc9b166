/*
 * Builds the errors that workbook reading throws, with the Russian reason put together here so
 * that callers pass only the detail that varies. Each factory fixes the kind, and the two about
 * cells also store the cell's name. The factories return the error and leave the throw to the
 * caller, while broken() throws at once.
 */
#include "workbook/WorkbookError.h"

#include "core/FileAccess.h"
#include "workbook/CellReference.h"

namespace korslenta {

// The reason is held as UTF-8 in the base class, which is why reason() decodes what() as UTF-8.
WorkbookError::WorkbookError(Kind kind, const QString& reason, QString cell)
    : std::runtime_error(reason.toStdString()), kind_(kind), cell_(std::move(cell)) {}

WorkbookError WorkbookError::notFound() {
    return {Kind::NotFound, QStringLiteral("файл не найден")};
}

WorkbookError WorkbookError::unreadable(const FileResult& failure) {
    // Shares its kind with notFound(); the errno is set only here.
    WorkbookError error(Kind::NotFound, failure.failure);
    error.errorNumber_ = failure.errorNumber;
    return error;
}

WorkbookError WorkbookError::notAWorkbook(const QString& detail) {
    const QString reason = QStringLiteral("файл не является книгой");
    return {Kind::NotAWorkbook, detail.isEmpty() ? reason : reason + QStringLiteral(": ") + detail};
}

WorkbookError WorkbookError::damaged(const QString& detail) {
    return {Kind::Damaged, QStringLiteral("книга повреждена: ") + detail};
}

void broken(const QString& what) {
    throw WorkbookError::damaged(what);
}

WorkbookError WorkbookError::tooLarge(const QString& detail) {
    return {Kind::TooLarge, QStringLiteral("книга слишком велика: ") + detail};
}

WorkbookError WorkbookError::errorValue(int row, int col, const QString& value) {
    // Callers count from 0 and cellName from 1: row 6, column 1 is passed as 7 and 2, giving "B7".
    const QString cell = cellName(row + 1, col + 1);
    return {Kind::ErrorValue,
            QStringLiteral("ячейка %1 содержит значение ошибки %2").arg(cell, value), cell};
}

WorkbookError WorkbookError::noCachedValue(int row, int col) {
    const QString cell = cellName(row + 1, col + 1);
    return {Kind::NoCachedValue,
            QStringLiteral("ячейка %1 содержит формулу без сохранённого результата "
                           "(откройте книгу в табличной программе и сохраните её)")
                .arg(cell),
            cell};
}

}  // namespace korslenta
