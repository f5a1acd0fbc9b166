// The file of a table not saved, as the window reads it at start: any bytes. A file it takes
// must give the same table when written and read again.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "table/ItemTable.h"
#include "table/SnapshotFile.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const SnapshotFileRead read = readSnapshotFile(bytes);
    if (!read.snapshot) {
        if (read.error.isEmpty()) __builtin_trap();
        return 0;
    }
    const SnapshotFileRead again = readSnapshotFile(snapshotFileBytes(*read.snapshot));
    if (!again.snapshot || !(*again.snapshot == *read.snapshot)) __builtin_trap();
    ItemTable table;
    read.snapshot->restoreInto(table);
    if (table.rowCount() != read.snapshot->rowCount || table.colCount() != read.snapshot->colCount)
        __builtin_trap();
    return 0;
}
