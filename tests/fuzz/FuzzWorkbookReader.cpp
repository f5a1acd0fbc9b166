// The workbook reader on arbitrary bytes: zip packages (.xlsx, .ods), OLE2 files (.xls) and
// delimited text, told apart by content as on import.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "workbook/WorkbookReader.h"

using namespace korslenta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The legacy reader takes a file name, so every input goes through a file.
    struct ScratchFile {
        QString path = QStringLiteral("/tmp/korslenta-fuzz-workbook-%1").arg(::getpid());
        ~ScratchFile() { QFile::remove(path); }
    };
    static const ScratchFile scratch;
    const QString& path = scratch.path;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        const WorkbookGrid grid = readWorkbookInProcess(path, ValueTextFormat::system());
        if (grid.cells.size() != std::size_t(grid.rows) * std::size_t(grid.cols)) __builtin_trap();
    } catch (const std::exception&) {
    }
    return 0;
}
