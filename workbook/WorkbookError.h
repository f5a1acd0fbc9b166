#pragma once

#include <QString>

#include <stdexcept>

namespace korslenta {

struct FileResult;

// Why a workbook could not be read. what() is the reason in Russian, as the user reads it after
// "файл не прочитан: " or in the log; kind() lets a caller tell the reasons apart.
class WorkbookError : public std::runtime_error {
public:
    enum class Kind {
        NotFound,      // no such file, or it cannot be opened
        NotAWorkbook,  // the file is something else: an image, a text document, an encrypted file
        Damaged,       // a workbook whose structure is broken
        TooLarge,      // more than a worksheet can hold, or a part that inflates beyond reason
        ErrorValue,    // a cell holds an error value (#DIV/0!, #N/A, ...): cell() names it
        NoCachedValue  // a formula cell whose result the file does not hold: cell() names it
    };

    WorkbookError(Kind kind, const QString& reason, QString cell = {});

    Kind kind() const { return kind_; }
    // The A1-style name of the cell at fault ("B7"); empty unless kind() is ErrorValue or
    // NoCachedValue.
    const QString& cell() const { return cell_; }
    QString reason() const { return QString::fromUtf8(what()); }
    // The errno behind a file that could not be opened or read, for the log; else 0.
    int errorNumber() const { return errorNumber_; }

    static WorkbookError notFound();
    // The file is there but could not be opened or read (NotFound, with the cause).
    static WorkbookError unreadable(const FileResult& failure);
    static WorkbookError notAWorkbook(const QString& detail = {});
    static WorkbookError damaged(const QString& detail);
    static WorkbookError tooLarge(const QString& detail);
    // row and col from 0; value is the error as the program shows it ("#DIV/0!").
    static WorkbookError errorValue(int row, int col, const QString& value);
    static WorkbookError noCachedValue(int row, int col);

private:
    Kind kind_;
    QString cell_;
    int errorNumber_ = 0;
};

// Gives up on a workbook whose structure is broken: throws WorkbookError (Damaged) naming what.
[[noreturn]] void broken(const QString& what);

}  // namespace korslenta
