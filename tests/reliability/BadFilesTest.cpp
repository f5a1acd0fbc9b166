// Workbooks that cannot be read and saves that cannot be made: a clear failure, quickly, with
// the table and the files on disk as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <random>

#include "tests/reliability/TableSnapshot.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/TmpfsMount.h"
#include "workbook/WorkbookCommands.h"
#include "workbook/WorkbookReader.h"

using namespace korslenta;
using namespace korslenta::testing;
using Box = RecordingUi::Box;

namespace {

// One box captioned "Ошибка" that says what failed and why, in Russian.
::testing::AssertionResult failedWithAReason(const std::vector<Box>& boxes, const char* what) {
    // The size is tested first, so boxes[0] is touched only when it exists.
    if (boxes.size() != 1 || boxes[0].caption != QStringLiteral("Ошибка"))
        return ::testing::AssertionFailure() << "not one error box";
    const QString prefix = QString::fromUtf8(what) + QStringLiteral(": ");
    const QString& text = boxes[0].text;
    // The search starts behind the prefix, which is Russian itself and would satisfy the check
    // alone. The min keeps the start within a text shorter than the prefix. One lower-case letter
    // from а to я is enough: "Файл не записан: EFBIG" fails, while the same prefix followed by
    // "файл слишком велик" passes.
    const bool russian = std::any_of(text.begin() + std::min(prefix.size(), text.size()),
                                     text.end(), [](QChar c) { return c >= u'а' && c <= u'я'; });
    if (!text.startsWith(prefix) || !russian)
        return ::testing::AssertionFailure() << "box text: " << text.toStdString();
    return ::testing::AssertionSuccess();
}
const Box kSaved{QStringLiteral("Данные записаны"), QStringLiteral("Корс-Лента")};

QString fixture(const char* directory, const char* name) {
    return QString::fromUtf8(directory) + u'/' + QString::fromUtf8(name);
}
QString badFile(const char* name) {
    return fixture(KORSLENTA_BAD_FILES, name);
}
QString goodFile(const char* name) {
    return fixture(KORSLENTA_WORKBOOK_FIXTURES, name);
}

// A file that cannot be opened gives the same empty array as an empty one. Comparisons with
// kOldWorkbook still fail when the file is gone, because that content is not empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, not the calling test. The file is closed, and so
// flushed, on return, and later readers see the whole content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The standard fixes the output of mt19937 for a given seed, so a failing case gets the same bytes
// on every run. The callers use different seeds to get different content.
QByteArray randomBytes(int size, unsigned seed) {
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) byte = char(generator() & 0xFF);
    return bytes;
}

// Hidden and System are included so that a leftover temporary with a dot name or a broken link is
// noticed too. Sorting by name makes two listings directly comparable.
QStringList everyEntry(const QString& directory) {
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns a memory figure of this process in bytes. The key must include the colon, as in
// "VmRSS:", because whole words are compared. A line "VmHWM: 2048 kB" gives 2048 * 1024 = 2097152.
// Zero means that the file or the key was not found.
std::uint64_t statusValue(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == key) {
            std::uint64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        // Skips the rest of the line, so that the next word read is again a key and not a value.
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// ---- import ---------------------------------------------------------------------------------

struct BadImport {
    // Also becomes the name of the generated test, so it must be unique and consist of letters,
    // digits and underscores.
    const char* name;
    // Puts the bad file into `folder` and returns its path.
    std::function<QString(const QString& folder)> make;
};

// A negative keepBytes copies the whole file, and a count beyond its size changes nothing. The
// name in `as` sets the extension the import sees, whatever the source was called.
QString copyOf(const QString& source, const QString& folder, const char* as,
               qsizetype keepBytes = -1) {
    const QString path = folder + u'/' + QString::fromUtf8(as);
    QByteArray bytes = contentOf(source);
    if (keepBytes >= 0) bytes.truncate(keepBytes);
    writeFile(path, bytes);
    return path;
}

QString madeOf(const QByteArray& bytes, const QString& folder, const char* as) {
    const QString path = folder + u'/' + QString::fromUtf8(as);
    writeFile(path, bytes);
    return path;
}

// The list is built at the first call, so it is ready whenever gtest asks for its size or a name.
// Building it touches no files: each lambda works only once a test calls it with its own folder.
const std::vector<BadImport>& badImports() {
    static const std::vector<BadImport> all = {
        {"Empty", [](const QString& d) { return madeOf({}, d, "items.xlsx"); }},
        {"TruncatedXlsx",
         [](const QString& d) { return copyOf(goodFile("typed.xlsx"), d, "items.xlsx", 3000); }},
        {"TruncatedXlsxWithoutItsLastByte",
         [](const QString& d) {
             // A ZIP ends with its end of central directory record, so a single missing byte
             // damages that record and leaves the packed parts whole.
             return copyOf(goodFile("typed.xlsx"), d, "items.xlsx",
                           contentOf(goodFile("typed.xlsx")).size() - 1);
         }},
        {"TruncatedOds",
         [](const QString& d) { return copyOf(goodFile("typed.ods"), d, "items.ods", 5000); }},
        {"TruncatedXls",
         [](const QString& d) { return copyOf(goodFile("typed.xls"), d, "items.xls", 3000); }},
        {"RandomBytes",
         [](const QString& d) { return madeOf(randomBytes(64 * 1024, 1), d, "items.xlsx"); }},
        {"RandomBytesBehindAZipSignature",
         [](const QString& d) {
             // The valid signature gets the file past a look at its first bytes, so the failure
             // has to come from parsing what follows. The OLE2 case below does the same for the
             // legacy format.
             return madeOf(QByteArray("PK\x03\x04", 4) + randomBytes(64 * 1024, 2), d,
                           "items.xlsx");
         }},
        {"RandomBytesBehindAnOle2Signature",
         [](const QString& d) {
             return madeOf(
                 QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + randomBytes(64 * 1024, 3), d,
                 "items.xls");
         }},
        // Found by fuzzing: the legacy reader read 64 KiB past a 64-byte name field.
        {"Ole2DirectoryEntryWithOverlongName",
         [](const QString& d) {
             return copyOf(badFile("overlong_directory_name.xls"), d, "items.xls");
         }},
        // Found by fuzzing: it stopped an earlier reader library on an assertion; its parts do not
        // match their checksums.
        {"OdsThatStopsTheReaderLibrary",
         [](const QString& d) {
             return copyOf(badFile("ods_style_without_family.ods"), d, "items.ods");
         }},
        {"PasswordProtected",
         [](const QString& d) { return copyOf(badFile("encrypted.xlsx"), d, "items.xlsx"); }},
        // Found by fuzzing: a packed size of 3.7 GB in the central directory.
        {"ZipEntryClaimingGigabytesPacked",
         [](const QString& d) {
             return copyOf(badFile("packed_size_4gib.xlsx"), d, "items.xlsx");
         }},
        {"ZipEntryClaimingGigabytes",
         [](const QString& d) { return copyOf(badFile("claims_4gib.xlsx"), d, "items.xlsx"); }},
        {"ZipBomb",
         [](const QString& d) { return copyOf(badFile("inflates_256mib.xlsx"), d, "items.xlsx"); }},
        {"ImageNamedXlsx",
         [](const QString& d) {
             return madeOf(QByteArray("\x89PNG\r\n\x1A\n", 8) + randomBytes(4096, 4), d,
                           "items.xlsx");
         }},
        {"TextDocumentNamedXlsx",
         [](const QString& d) { return copyOf(badFile("document.docx"), d, "items.xlsx"); }},
        {"FolderNamedXlsx",
         [](const QString& d) {
             // The path exists and has the right extension but is a directory. It is made before
             // the test lists the folder, so it belongs to the expected entries.
             QDir(d).mkdir(QStringLiteral("items.xlsx"));
             return d + QStringLiteral("/items.xlsx");
         }},
        {"MissingFile", [](const QString& d) { return d + QStringLiteral("/absent.xlsx"); }},
    };
    return all;
}

// The parameter is an index into badImports(), from which both the test body and the name
// generator look up the entry.
class ImportOfABadFile : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ImportOfABadFile, FailsClearlyWithinASecondAndLeavesTableAndFolders) {
    const BadImport& bad = badImports()[GetParam()];
    QTemporaryDir folder;
    QTemporaryDir temporaries;
    ASSERT_TRUE(folder.isValid() && temporaries.isValid());
    // The bad file has to be in place before the folder is listed, or it would itself count as a
    // change.
    const QString path = bad.make(folder.path());
    const QStringList folderBefore = everyEntry(folder.path());
    const QByteArray tmpdirBefore = qgetenv("TMPDIR");
    // Temporaries made through TMPDIR now land in a folder of this test's own, where any leftover
    // can be seen. The variable belongs to the whole process and is put back after the import; no
    // assertion stands in between that could return early.
    qputenv("TMPDIR", temporaries.path().toLocal8Bit());

    ItemTable table;
    fillTechnicianTable(table, 40);
    const TableSnapshot before(table);
    RecordingUi ui;

    // Without this, VmHWM would still hold the highest mark of earlier tests in the process. The
    // temporary stream is flushed and closed at the end of the statement, before VmRSS is read.
    std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak-memory count
    const std::uint64_t residentBefore = statusValue("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    loadWorkbook(ui, table, path);
    // Taken before the status file is read again, so that reading is not counted in the import's
    // time.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::uint64_t peak = statusValue("VmHWM:");
    qputenv("TMPDIR", tmpdirBefore);

    EXPECT_LT(elapsed, std::chrono::seconds(1));
    EXPECT_EQ(ui.steps(), QStringList{QStringLiteral("чтение файла")});
    EXPECT_TRUE(failedWithAReason(ui.boxes, "Файл не прочитан"));
    EXPECT_TRUE(TableSnapshot(table) == before) << "the table changed";
    EXPECT_EQ(everyEntry(folder.path()), folderBefore);
    EXPECT_EQ(everyEntry(temporaries.path()), QStringList());
    // A zero peak means the figure is not available here, and the memory check is left out.
    if (peak > 0) {
        // The values are unsigned, so the min prevents a wrap: a peak of 100 MiB against 120 MiB
        // resident before gives 0, not a huge number. The limit, 256u << 20, is 256 MiB.
        EXPECT_LT(peak - std::min(peak, residentBefore), 256u << 20)
            << "memory grew by " << (peak - residentBefore);
    }
}

// The end of Range is exclusive, so the indexes run from 0 to size - 1 and a new entry in
// badImports() gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(EveryKind, ImportOfABadFile,
                         ::testing::Range<std::size_t>(0, badImports().size()),
                         [](const auto& info) {
                             return std::string(badImports()[info.param].name);
                         });

TEST(ImportUnderAWrongExtension, AWorkbookIsReadByItsContentWhateverItsName) {
    QTemporaryDir folder;
    const WorkbookGrid renamed =
        readWorkbook(copyOf(goodFile("typed.xlsx"), folder.path(), "items.csv"));
    const WorkbookGrid original = readWorkbook(goodFile("typed.xlsx"));
    EXPECT_EQ(renamed.rows, original.rows);
    EXPECT_EQ(renamed.cells, original.cells);
}

// ---- export ---------------------------------------------------------------------------------

// A table whose workbook is far beyond 64 KiB even packed: names that do not compress.
void fillLargeTable(ItemTable& table) {
    appendHeaders(table);
    std::mt19937 generator(5);
    for (int r = 1; r < ItemTable::kDefaultRowCount; ++r) {
        table.setText(0, r, QString::number(r));
        // Each 32-bit number takes up to 7 digits in base 36, so a name has up to 14 nearly random
        // characters. The fixed seed keeps the workbook's content the same from run to run.
        table.setText(1, r, QString::number(generator(), 36) + QString::number(generator(), 36));
        table.setText(2, r, QString::number(r % 1000) + QStringLiteral(",50"));
    }
}

// Plain text, not a workbook: it is compared byte for byte, and a cell read back from the target
// later can only come from a new file.
const QByteArray kOldWorkbook = QByteArrayLiteral("the workbook saved last week");

struct SaveResult {
    QStringList log;
    std::vector<Box> boxes;
};

// Runs one save with a recorder of its own and returns copies of what it recorded. The sheet name
// reaches saveWorkbook through ui.serial, which is how a test can provoke a refused name.
SaveResult save(const ItemTable& table, const QString& fileName,
                const QString& sheet = QStringLiteral("ЗН12345678")) {
    RecordingUi ui;
    ui.serial = sheet;
    saveWorkbook(ui, table, fileName);
    return {ui.steps(), ui.boxes};
}

// The steps expected of a failed save. The line with the cause is not among them; it appears in
// the recorder's logLines, which the write buffer test below compares in full.
const QStringList kSaveLog{QStringLiteral("запись файла")};

TEST(ExportOntoAFolderThatCannotTakeIt, FailsWithTheReasonAndLeavesNothing) {
    QTemporaryDir folder;
    // A regular file used as a folder in the first target, which no permission can overcome.
    writeFile(folder.path() + QStringLiteral("/plain.txt"), "not a folder");
    ItemTable table;
    fillTechnicianTable(table, 10);
    // Root may write anywhere it has a folder; a path through a file or into /proc stops it too.
    for (const QString& target : {folder.path() + QStringLiteral("/plain.txt/items.xlsx"),
                                  QStringLiteral("/proc/korslenta-items.xlsx"),
                                  folder.path() + QStringLiteral("/absent/items.xlsx")}) {
        SCOPED_TRACE(target.toStdString());
        const SaveResult result = save(table, target);
        EXPECT_EQ(result.log, kSaveLog);
        EXPECT_TRUE(failedWithAReason(result.boxes, "Файл не записан"));
        EXPECT_FALSE(QFile::exists(target));
    }
    // Neither a temporary file nor the missing folder "absent" may have been created along the
    // way.
    EXPECT_EQ(everyEntry(folder.path()), QStringList{QStringLiteral("plain.txt")});
}

TEST(ExportOntoAFolderThatCannotTakeIt, ReadOnlyMountKeepsTheOldFile) {
    QTemporaryDir folder;
    // Declared after folder and therefore destroyed before it, so the directory outlasts the mount
    // object placed on it.
    TmpfsMount mount(folder.path(), "size=1m", 0);
    if (!mount.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const QString target = folder.path() + QStringLiteral("/items.xlsx");
    // The old file has to be written while the mount still accepts writes. Unlike permission bits,
    // a read-only mount stops root as well.
    writeFile(target, kOldWorkbook);
    ASSERT_TRUE(mount.remountReadOnly());
    ItemTable table;
    fillTechnicianTable(table, 10);
    const SaveResult result = save(table, target);
    EXPECT_EQ(result.log, kSaveLog);
    EXPECT_TRUE(failedWithAReason(result.boxes, "Файл не записан"));
    EXPECT_EQ(contentOf(target), kOldWorkbook);
    EXPECT_EQ(everyEntry(folder.path()), QStringList{QStringLiteral("items.xlsx")});
}

TEST(ExportOntoAFullDisk, SmallTmpfsKeepsTheOldFileAndNoTemporary) {
    QTemporaryDir folder;
    // The whole file system holds 64 KiB, old file included, so the workbook from fillLargeTable
    // cannot fit beside it.
    TmpfsMount mount(folder.path(), "size=64k", 0);
    if (!mount.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const QString target = folder.path() + QStringLiteral("/items.xlsx");
    writeFile(target, kOldWorkbook);
    ItemTable table;
    fillLargeTable(table);
    const SaveResult result = save(table, target);
    EXPECT_EQ(result.log, kSaveLog);
    EXPECT_TRUE(failedWithAReason(result.boxes, "Файл не записан"));
    EXPECT_EQ(contentOf(target), kOldWorkbook);
    EXPECT_EQ(everyEntry(folder.path()), QStringList{QStringLiteral("items.xlsx")});
}

// Runs `saveAndCheck` in a child process whose files may not grow beyond `bytes` (no mount
// rights needed); it succeeds when the child's check held.
::testing::AssertionResult inAChildWithAFileSizeLimit(rlim_t bytes,
                                                      const std::function<bool()>& saveAndCheck) {
    // The limit cannot be raised again without privilege, so it is set in a child and the parent
    // stays free of it. The child works on a copy of the memory, so its verdict returns only as an
    // exit code. It leaves through _exit, which runs no destructors, and the parent's temporary
    // folder remains for the checks that follow.
    const pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(saveAndCheck() ? 0 : 1);
    }
    int status = 0;
    // WEXITSTATUS has a meaning only after a normal exit, so death by a signal is sorted out first
    // and reported separately from a check that did not hold.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ::testing::AssertionFailure() << "the saving process died";
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the failed save said something else";
    return ::testing::AssertionSuccess();
}

// Without mount rights: a child process whose files may not grow beyond 64 KiB.
TEST(ExportOntoAFullDisk, FileSizeLimitKeepsTheOldFileAndNoTemporary) {
    QTemporaryDir folder;
    const QString target = folder.path() + QStringLiteral("/items.xlsx");
    writeFile(target, kOldWorkbook);
    ItemTable table;
    fillLargeTable(table);

    EXPECT_TRUE(inAChildWithAFileSizeLimit(64 * 1024, [&] {
        const SaveResult result = save(table, target);
        return result.log == kSaveLog && failedWithAReason(result.boxes, "Файл не записан");
    }));
    // The parent checks the disk itself once the child has ended, since both see the same files.
    EXPECT_EQ(contentOf(target), kOldWorkbook);
    EXPECT_EQ(everyEntry(folder.path()), QStringList{QStringLiteral("items.xlsx")});
}

// A workbook that waits in Qt's write buffer meets the limit only at the flush, after every write
// was taken: the old file stays, and the box names the cause.
TEST(ExportOntoAFullDisk, AWorkbookSmallerThanTheWriteBufferIsNotCommittedShort) {
    QTemporaryDir folder;
    const QString target = folder.path() + QStringLiteral("/items.xlsx");
    writeFile(target, kOldWorkbook);
    ItemTable table;
    fillTechnicianTable(table, 10);

    // The save() helper is not used here because it returns only the steps, and this test also
    // needs the logged cause. The log carries the symbol EFBIG, while the box gives the same path
    // and words without it.
    EXPECT_TRUE(inAChildWithAFileSizeLimit(1024, [&] {
        RecordingUi ui;
        saveWorkbook(ui, table, target);
        const QStringList logged{
            kSaveLog.front(),
            QStringLiteral("причина: ") + target + QStringLiteral(": файл слишком велик (EFBIG)")};
        return ui.boxes.size() == 1 && ui.logLines == logged &&
               ui.boxes[0].text == QStringLiteral("Файл не записан: ") + target +
                                       QStringLiteral(": файл слишком велик");
    }));
    EXPECT_EQ(contentOf(target), kOldWorkbook);
    EXPECT_EQ(everyEntry(folder.path()), QStringList{QStringLiteral("items.xlsx")});
}

TEST(ExportOverAnExistingName, RefusedSheetNameKeepsTheOldFileAndSuccessReplacesIt) {
    QTemporaryDir folder;
    const QString target = folder.path() + QStringLiteral("/items.xlsx");
    writeFile(target, kOldWorkbook);
    ItemTable table;
    fillTechnicianTable(table, 10);

    // A slash is not allowed in a sheet name. The second save uses the same table and target, so
    // the name alone accounts for the different outcome.
    const SaveResult refused = save(table, target, QStringLiteral("a/b"));
    EXPECT_TRUE(failedWithAReason(refused.boxes, "Файл не записан"));
    EXPECT_EQ(contentOf(target), kOldWorkbook);

    const SaveResult saved = save(table, target);
    EXPECT_EQ(saved.boxes, std::vector<Box>{kSaved});
    EXPECT_EQ(readWorkbook(target).at(1, 0), QStringLiteral("1"));
    EXPECT_EQ(everyEntry(folder.path()), QStringList{QStringLiteral("items.xlsx")});
}

}  // namespace
