// The operating system's causes in the user's words: every errno the system knows, Qt's refusals
// that leave none, and the standard library's exceptions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

#include "core/FileAccess.h"
#include "core/FileErrors.h"

using namespace korslenta;

namespace {

// One small letter from а to я is enough; capitals and ё lie outside that range and do not count.
bool hasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'а' && c <= u'я'; });
}

TEST(SystemErrorText, NamesEachCauseInRussianAndNeverInTheSystemsEnglish) {
    struct Case {
        int errorNumber;
        const char* text;
    };
    // The last two show the fallback: an errno without a wording of its own is given by its name,
    // and a number without a name, 4095, by its digits.
    const Case cases[] = {
        {ENOENT, "нет такого файла или папки"},
        {EACCES, "нет доступа"},
        {EPERM, "нет доступа"},
        {EISDIR, "это папка, а не файл"},
        {ENOTDIR, "часть пути не папка"},
        {ENOSPC, "нет места на диске"},
        {EDQUOT, "превышена квота диска"},
        {EROFS, "диск только для чтения"},
        {EFBIG, "файл слишком велик"},
        {ENAMETOOLONG, "слишком длинное имя"},
        {ENOMEM, "не хватает памяти"},
        {ECONNREFUSED, "соединение отклонено"},
        {ECONNRESET, "другая сторона сбросила соединение"},
        {EPIPE, "другая сторона закрыла соединение"},
        {ENETUNREACH, "сеть недоступна"},
        {EHOSTUNREACH, "узел недоступен"},
        {ETIMEDOUT, "время ожидания истекло"},
        {EADDRNOTAVAIL, "адрес недоступен на этом компьютере"},
        {ECHRNG, "системная ошибка ECHRNG"},
        {4095, "системная ошибка 4095"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemErrorText(c.errorNumber), QString::fromUtf8(c.text)) << c.errorNumber;
    // Covers 1 to 133, the numbers Linux gives its errnos, so one missing from the table above
    // must still come out in Russian.
    for (int e = 1; e < 134; ++e) {
        const QString text = systemErrorText(e);
        EXPECT_TRUE(hasCyrillic(text)) << e;
        // strerrordesc_np gives null for a number that is no errno, and its text is never
        // translated, so the comparison is with English whatever the locale.
        if (const char* english = strerrordesc_np(e)) {
            EXPECT_FALSE(text.contains(QString::fromLatin1(english), Qt::CaseInsensitive)) << e;
        }
    }
}

TEST(SystemErrorText, TheLogNamesTheErrno) {
    EXPECT_EQ(withSystemErrorName(QStringLiteral("нет места на диске"), ENOSPC),
              QStringLiteral("нет места на диске (ENOSPC)"));
    // Errno 0 means the system left no cause, so the text stays without brackets.
    EXPECT_EQ(withSystemErrorName(QStringLiteral("это папка, а не файл"), 0),
              QStringLiteral("это папка, а не файл"));
}

TEST(ExceptionText, TheStandardLibrarysExceptionsSpeakRussianOursAsTheyAre) {
    EXPECT_EQ(exceptionText(std::bad_alloc()), QStringLiteral("не хватает памяти"));
    // A length_error carries the name of a library function as its text, so it is reported like
    // bad_alloc instead of being passed on.
    EXPECT_EQ(exceptionText(std::length_error("vector::_M_realloc_insert")),
              QStringLiteral("не хватает памяти"));
    // std::system_error derives from std::runtime_error, whose text is passed on as it stands in
    // the next check; it has to be told apart first, and its wording comes from the error code.
    EXPECT_EQ(exceptionText(std::system_error(
                  std::make_error_code(std::errc::resource_unavailable_try_again))),
              QStringLiteral("ресурс временно занят"));
    EXPECT_EQ(exceptionText(std::runtime_error("файл пуст")), QStringLiteral("файл пуст"));
}

// Qt refuses some files by itself, before any call could leave an errno; a stale errno from an
// earlier call must not stand for the cause then.
TEST(FileAccess, QtsOwnRefusalsAndTheSystemsGiveTheirCause) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile file(plain);
    // A real file with one byte in it, so that the paths below that continue with /x run through
    // something that is not a folder.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    const auto write = [](QIODevice& out) { out.write("ab"); };

    struct Case {
        const char* what;
        FileResult result;
        const char* failure;
        int errorNumber;
    };
    // The calls run in this order while the array is filled, before any result is checked. Writing
    // over the folder comes right after the missing file, whose ENOENT may still be in errno, and
    // yet must report 0. The two folder cases expect 0 because the refusal is not the system's;
    // the others carry the errno along with the text.
    const Case cases[] = {
        {"a folder read", readWholeFile(folder).result, "это папка, а не файл", 0},
        {"a missing file read", readWholeFile(dir.filePath(QStringLiteral("absent"))).result,
         "нет такого файла или папки", ENOENT},
        {"a folder written over", writeWholeFile(folder, write), "это папка, а не файл", 0},
        {"a file written through", writeWholeFile(plain + QStringLiteral("/x"), write),
         "часть пути не папка", ENOTDIR},
        {"a folder made over a file", makeFolder(plain), "это файл, а не папка", EEXIST},
        {"a folder made through a file", makeFolder(plain + QStringLiteral("/x")),
         "часть пути не папка", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.result);
        // Text and number are compared separately: EEXIST must come with the wording that a file
        // stands where the folder should be, and a right text with a leftover errno fails on the
        // next line.
        EXPECT_EQ(c.result.failure, QString::fromUtf8(c.failure));
        EXPECT_EQ(c.result.errorNumber, c.errorNumber);
    }
    // The same callback that could not write to the bad paths now succeeds on a good one, which
    // shows that those failures came from the paths. It returns nothing, so writeWholeFile alone
    // reports how the write went, and reading the file back confirms the bytes.
    EXPECT_TRUE(writeWholeFile(dir.filePath(QStringLiteral("new.txt")), write));
    EXPECT_EQ(readWholeFile(dir.filePath(QStringLiteral("new.txt"))).bytes, QByteArray("ab"));
}

}  // namespace
