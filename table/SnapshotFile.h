#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "table/TableHistory.h"

namespace korslenta {

// The whole item table as it stood (a TableSnapshot: every kept text and mark, the counts) as the
// JSON text of a file, and back. The window keeps the table it has not saved in such a file, so
// that a crash loses nothing typed.
//
//   {"format": "korslenta-unsaved-table", "version": 1,
//    "rowCount": 15000, "colCount": 8, "fixedRows": 1,
//    "columns": [{"texts": ["код", "1", ...], "marked": [1, 7]}, ...]}
//
// Column c's texts are its cells from row 0 down to its last text or mark; "marked" lists, in
// rising order, the rows of those cells that carry the edit mark.
//
// The file is read at the next start, from a folder any program of the user may write: its bytes
// are outside input. Anything but a file of this form is refused with its cause, and nothing of a
// refused file reaches a table.
inline const QString kSnapshotFileFormat = QStringLiteral("korslenta-unsaved-table");
inline constexpr int kSnapshotFileVersion = 1;
// Far beyond a register's table (a few megabytes), and small enough for the parser to hold a
// file of one-character texts; a table past it is not kept in a file.
inline constexpr qint64 kSnapshotFileMaxBytes = 64 * 1024 * 1024;
// What a table can come to: a worksheet's rows below its header and two more, and its columns.
inline constexpr int kSnapshotMaxRows = 1048576 + 2;
inline constexpr int kSnapshotMaxColumns = 16384;

QByteArray snapshotFileBytes(const TableSnapshot& snapshot);

struct SnapshotFileRead {
    std::optional<TableSnapshot> snapshot;
    QString error;  // why not, in Russian words
};

SnapshotFileRead readSnapshotFile(const QByteArray& bytes);

}  // namespace korslenta
