// What the operating system refuses, as the command-line tool tells it: real files and folders,
// standard streams, a full disk, refused, reset and unreachable connections. Every cause in
// Russian words (the errno's name beside it for support), and not one of the system's English
// texts on either stream.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <grp.h>
#include <netdb.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "tests/cli/CliProcess.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/support/RecordingPeer.h"
#include "tests/support/TmpfsMount.h"

using namespace korslenta::testing;
using korslenta::emulator::testing::EmulatorProcess;

namespace {

const QByteArray kItems =
    "код\tназвание\tцена\tотдел\tгруппа\tналог\tкол-во\tпризнак\n"
    "1\tХлеб\t10,50\t1\t1\t1\t0\t0\n"
    "2\tМолоко\t80\t1\t1\t1\t0\t0\n";

// Every text the system has for an errno or a failed name lookup, in English as the C library
// and Boost give them, and what our own layers once let through.
QStringList systemTexts() {
    QStringList texts{QStringLiteral("Socket Error"), QStringLiteral("std::"),
                      QStringLiteral("Unknown error")};
    for (int e = 1; e < 134; ++e)
        if (const char* text = strerrordesc_np(e)) texts << QString::fromLatin1(text);
    for (const int e : {EAI_AGAIN, EAI_BADFLAGS, EAI_FAIL, EAI_FAMILY, EAI_MEMORY, EAI_NONAME,
                        EAI_SERVICE, EAI_SOCKTYPE, EAI_SYSTEM})
        texts << QString::fromLatin1(gai_strerror(e));
    return texts;
}

// The folder a case works in, with what it needs beside its files.
struct Scene {
    QTemporaryDir dir;
    std::unique_ptr<EmulatorProcess> reg;
    std::unique_ptr<RecordingPeer> peer;
    std::unique_ptr<TmpfsMount> mount;
    QString before;  // the register's table before the run

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString file(const char* name, const QByteArray& bytes) const {
        return writeFile(path(name), bytes);
    }
    QString folder(const char* name) const {
        QDir(dir.path()).mkdir(QString::fromUtf8(name));
        return path(name);
    }
    QString registerAddress() {
        reg = std::make_unique<EmulatorProcess>(std::vector<std::string>{"--items", "20"});
        return QString::fromStdString(reg->address());
    }
    // The register's table as the tool reads it.
    QString registerTable() const {
        return runCli({"-a", QString::fromStdString(reg->address()), "read"}).out;
    }
};

struct Invocation {
    QStringList arguments;
    CliRunOptions options = {};
    QString skip = {};  // why the case cannot run here
};

struct Case {
    const char* name;
    std::function<Invocation(Scene&)> make;
    QStringList expected;  // a line of standard error or output holds one of them
    int exitCode;
    std::function<void(Scene&)> check = {};
};

// A child that may not write files beyond 1 KiB: a write past it fails with EFBIG.
void smallFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Whether a user who is neither the owner nor in the group may start the program.
bool othersMayRun(const QString& program) {
    for (QFileInfo at(program); !at.isRoot(); at = QFileInfo(at.absolutePath()))
        if (!(at.permissions() & QFileDevice::ExeOther)) return false;
    return true;
}

// Permissions do not stop root: the run goes on as nobody, in a folder nobody may enter.
std::function<void()> asAnotherUser(Scene& scene, Invocation& run) {
    if (::geteuid() != 0) return {};
    if (!othersMayRun(QStringLiteral(KORSLENTA_CLI_PATH)))
        run.skip = QStringLiteral("root, and no other user may start the tool here");
    QFile::setPermissions(scene.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther);
    return [] {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(127);
    };
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"MissingWorkbook",
         [](Scene&) {
             return Invocation{{"convert", "absent.xlsx"}};
         },
         {"absent.xlsx: файл не прочитан: файл не найден"},
         2},
        {"FolderForAWorkbook",
         [](Scene& s) {
             s.folder("items.xlsx");
             return Invocation{{"convert", "items.xlsx"}};
         },
         {"items.xlsx: файл не прочитан: это папка, а не файл"},
         2},
        {"WorkbookNobodyMayRead",
         [](Scene& s) {
             const QString locked = s.file("locked.tsv", kItems);
             QFile::setPermissions(locked, {});
             Invocation run{{"convert", "locked.tsv"}};
             run.options.inChild = asAnotherUser(s, run);
             return run;
         },
         {"locked.tsv: файл не прочитан: нет доступа (EACCES)"},
         2},
        {"OutputIntoAMissingFolder",
         [](Scene& s) {
             return Invocation{{"convert", s.file("items.tsv", kItems), "-o", "absent/x.csv"}};
         },
         {"Не удалось записать файл absent/x.csv: нет такого файла или папки (ENOENT)"},
         2},
        {"OutputOverAFolder",
         [](Scene& s) {
             s.folder("x.xlsx");
             return Invocation{{"convert", s.file("items.tsv", kItems), "-o", "x.xlsx"}};
         },
         {"Не удалось записать файл x.xlsx: это папка, а не файл"},
         2},
        {"OutputThroughAFile",
         [](Scene& s) {
             s.file("plain.txt", "a file");
             return Invocation{{"convert", s.file("items.tsv", kItems), "-o", "plain.txt/x.tsv"}};
         },
         {"Не удалось записать файл plain.txt/x.tsv: часть пути не папка (ENOTDIR)"},
         2},
        {"OutputIntoAFolderNobodyMayWrite",
         [](Scene& s) {
             s.file("items.tsv", kItems);
             QFile::setPermissions(s.folder("locked"),
                                   QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
             Invocation run{{"convert", "items.tsv", "-o", "locked/x.tsv"}};
             run.options.inChild = asAnotherUser(s, run);
             return run;
         },
         {"Не удалось записать файл locked/x.tsv: нет доступа (EACCES)"},
         2},
        {"StandardOutputOnAFullDisk",
         [](Scene& s) {
             Invocation run{{"convert", s.file("items.tsv", kItems)}};
             run.options.standardOutputFile = QStringLiteral("/dev/full");
             return run;
         },
         {"стандартный вывод не записан: нет места на диске (ENOSPC)"},
         2},
        {"ReadToAFullDisk",
         [](Scene& s) {
             Invocation run{{"-a", s.registerAddress(), "read"}};
             run.options.standardOutputFile = QStringLiteral("/dev/full");
             return run;
         },
         {"стандартный вывод не записан: нет места на диске (ENOSPC)"},
         1},
        {"JsonToAFullDisk",
         [](Scene& s) {
             Invocation run{{"-a", s.registerAddress(), "--json", "state"}};
             run.options.standardOutputFile = QStringLiteral("/dev/full");
             return run;
         },
         {"стандартный вывод не записан: нет места на диске (ENOSPC)"},
         1},
        // Smaller than Qt's write buffer: the bytes meet the limit only at the flush, and the
        // save must not be committed short.
        {"WorkbookBeyondTheFileSizeLimit",
         [](Scene& s) {
             Invocation run{{"-a", s.registerAddress(), "read", "-o", "items.xlsx"}};
             run.options.inChild = smallFileSizeLimit;
             return run;
         },
         {": Не удалось записать файл items.xlsx: файл слишком велик (EFBIG)"},
         1,
         [](Scene& s) {
             EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                       QStringList());
         }},
        // The backup is small enough to wait in Qt's buffer until the disk has no room for it:
        // nothing of the write may go out after it.
        {"BackupOnAFullDisk",
         [](Scene& s) {
             const QString full = s.folder("full");
             s.mount = std::make_unique<TmpfsMount>(full, "size=64k");
             if (!s.mount->mounted())
                 return Invocation{{}, {}, "mounting a tmpfs is not permitted here"};
             QFile filler(full + QStringLiteral("/filler"));
             if (filler.open(QIODevice::WriteOnly))
                 while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
                 }
             Invocation run{{"-a", s.registerAddress(), "write", s.file("items.tsv", kItems)}};
             run.options.environment.insert(QStringLiteral("KORSLENTA_BACKUP_DIR"),
                                            QStringLiteral("full"));
             s.before = s.registerTable();
             return run;
         },
         {"не записана: нет места на диске (ENOSPC)"},
         1,
         [](Scene& s) {
             EXPECT_EQ(s.registerTable(), s.before) << "the write went on";
             EXPECT_EQ(QDir(s.path("full")).entryList(QDir::Files),
                       QStringList{QStringLiteral("filler")});
         }},
        {"BackupFolderThatIsAFile",
         [](Scene& s) {
             s.file("plain.txt", "a file");
             Invocation run{
                 {"-a", s.registerAddress(), "--json", "write", s.file("items.tsv", kItems)}};
             run.options.environment.insert(QStringLiteral("KORSLENTA_BACKUP_DIR"),
                                            QStringLiteral("plain.txt"));
             return run;
         },
         {"plain.txt» — файл, а не папка; задайте папку в KORSLENTA_BACKUP_DIR или запустите "
          "программу из папки, в которую можно писать (EEXIST)"},
         1},
        {"StandardInputThatIsAFolder",
         [](Scene& s) {
             Invocation run{{"-a", "127.0.0.1:9", "write", "-"}};
             run.options.standardInputFile = s.dir.path();
             return run;
         },
         {"-: файл не прочитан: стандартный ввод не читается: это папка, а не файл (EISDIR)"},
         2},
        {"PasswordFileThatIsAFolder",
         [](Scene& s) {
             s.folder("password");
             return Invocation{{"--password-file", "password", "-a", "127.0.0.1:9", "state"}};
         },
         {"файл пароля password не прочитан: это папка, а не файл"},
         2},
        {"MissingAddressFile",
         [](Scene&) {
             return Invocation{{"-A", "absent.txt", "state"}};
         },
         {"файл адресов absent.txt не открыт: нет такого файла или папки (ENOENT)"},
         2},
        {"RefusedConnection",
         [](Scene&) {
             QTcpServer gone;
             gone.listen(QHostAddress::LocalHost, 0);
             return Invocation{
                 {"-a", QStringLiteral("127.0.0.1:%1").arg(gone.serverPort()), "state"}};
         },
         {"Нет связи с РРО. Проверте настройки; причина: соединение отклонено"},
         1},
        {"ConnectionResetByThePeer",
         [](Scene& s) {
             s.peer = std::make_unique<RecordingPeer>();
             RecordingPeer::Answer reset;
             reset.resetAfter = true;
             s.peer->setRepeatingAnswer(reset);
             return Invocation{{"-a", QString::fromStdString(s.peer->address()), "state"}};
         },
         {"причина: соединение прервано: другая сторона сбросила соединение"},
         1},
        // A connection to a multicast group has no route, whatever the machine's network.
        {"UnreachableNetwork",
         [](Scene&) {
             return Invocation{{"-a", "224.0.0.1", "--connect-timeout", "2", "state"}};
         },
         {"причина: соединение не установлено: сеть недоступна"},
         1},
        // A name that no name server holds (RFC 6761); without a name server, the lookup gets
        // no answer at all.
        {"NameUnknownToDns",
         [](Scene&) {
             Invocation run{{"-a", "kassa.invalid", "state"}};
             run.options.environment.insert(QStringLiteral("RES_OPTIONS"),
                                            QStringLiteral("timeout:1 attempts:1"));
             return run;
         },
         {"причина: имя не найдено в DNS", "причина: DNS не ответил: имя не проверено"},
         1},
    };
    return all;
}

class SystemErrorOnTheCommandLine : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SystemErrorOnTheCommandLine, NamesTheCauseInRussianWords) {
    const Case& c = cases()[GetParam()];
    Scene scene;
    ASSERT_TRUE(scene.dir.isValid());
    Invocation run = c.make(scene);
    if (!run.skip.isEmpty()) GTEST_SKIP() << run.skip.toStdString();
    run.options.workingDirectory = scene.dir.path();
    const CliRun done = runCli(run.arguments, {}, 60000, run.options);
    const QString both = done.err + done.out;
    EXPECT_EQ(done.exitCode, c.exitCode) << both.toStdString();
    EXPECT_TRUE(std::any_of(c.expected.begin(), c.expected.end(), [&](const QString& text) {
        return done.err.contains(text) || done.out.contains(text);
    })) << both.toStdString();
    for (const QString& english : systemTexts())
        EXPECT_FALSE(both.contains(english, Qt::CaseInsensitive))
            << english.toStdString() << " in: " << both.toStdString();
    if (c.check) c.check(scene);
}

INSTANTIATE_TEST_SUITE_P(EveryCause, SystemErrorOnTheCommandLine,
                         ::testing::Range<std::size_t>(0, cases().size()),
                         [](const auto& info) { return std::string(cases()[info.param].name); });

}  // namespace
