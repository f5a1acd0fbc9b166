/*
 * The register's address goes through prog.ini in a temporary folder and back, and failed saves
 * are checked for the message they throw. The other tests set environment variables and read them
 * with RegisterSettings::fromEnvironment, which replaces a bad value by the default and notes it
 * in a list of problems. The environment belongs to the whole process, so each test removes what
 * it set, or the next reading would see it. The defaults are only met if none of these variables
 * is set from outside.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "core/Settings.h"

using namespace korslenta;

TEST(Settings, MissingFileGivesDefaultAndEmptyValueStaysEmpty) {
    QTemporaryDir dir;
    EXPECT_EQ(readAddress(dir.path()), "192.168.0.2");
    // An empty address is saved as a value of its own: the file then exists, and reading gives the
    // empty text and not the default.
    writeAddress(dir.path(), "");
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("prog.ini")));
    EXPECT_EQ(readAddress(dir.path()), "");
    writeAddress(dir.path(), "10.0.0.7:8080");
    EXPECT_EQ(readAddress(dir.path()), "10.0.0.7:8080");
}

TEST(Settings, ReadsAFileWrittenByAnotherProgram) {
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("prog.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes go out unchanged, with CR LF line ends; the CR must not end up in the address.
    f.write("[Section]\r\nIP=192.168.1.50\r\n");
    f.close();
    EXPECT_EQ(readAddress(dir.path()), "192.168.1.50");
}

TEST(Settings, UnwritableDirectoryThrowsWithThePath) {
    try {
        writeAddress("/nonexistent-dir/for/sure", "1.2.3.4");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Не удалось сохранить prog.ini: "), std::string::npos);
    }
}

TEST(Settings, AnUnwrittenProgIniNamesItsCause) {
    QTemporaryDir dir;
    const QString folderInstead = dir.filePath(QStringLiteral("held"));
    // Makes a folder named prog.ini, so the directory exists and only the file itself cannot be
    // written.
    ASSERT_TRUE(QDir().mkpath(folderInstead + QStringLiteral("/prog.ini")));
    const struct {
        QString directory;
        QString cause;
    } cases[] = {
        {dir.filePath(QStringLiteral("absent")), QStringLiteral("папки нет")},
        {folderInstead, QStringLiteral("это папка, а не файл")},
    };
    for (const auto& c : cases) {
        try {
            writeAddress(c.directory, QStringLiteral("1.2.3.4"));
            // ADD_FAILURE records the miss and goes on, where FAIL would leave the test before the
            // second case.
            ADD_FAILURE() << "no exception for " << c.directory.toStdString();
        } catch (const std::runtime_error& e) {
            // Both values go into one arg call, so a percent sign in the path is not taken for a
            // placeholder.
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Не удалось сохранить prog.ini: %1 (%2)")
                          .arg(QDir(c.directory).filePath(QStringLiteral("prog.ini")), c.cause));
        }
    }
}

TEST(Settings, EnvironmentGivesCredentialsAndTimeLimits) {
    qputenv("KORSLENTA_USER", "7");
    qputenv("KORSLENTA_READ_TIMEOUT", "1.5");
    qputenv("KORSLENTA_ANSWER_TIMEOUT", "7");
    const RegisterSettings s = RegisterSettings::fromEnvironment();
    // The settings already hold their values, so the variables can go; the last two checks need
    // them gone to see the defaults.
    qunsetenv("KORSLENTA_USER");
    qunsetenv("KORSLENTA_READ_TIMEOUT");
    qunsetenv("KORSLENTA_ANSWER_TIMEOUT");
    EXPECT_EQ(s.user, "7");
    // The variable is in seconds and the setting in milliseconds: 1.5 becomes 1500.
    EXPECT_EQ(s.readTimeout.count(), 1500);
    EXPECT_EQ(s.answerTimeout.count(), 7000);
    EXPECT_EQ(RegisterSettings::fromEnvironment().user, "1");
    EXPECT_EQ(RegisterSettings::fromEnvironment().answerTimeout.count(), 120000);
}

TEST(Settings, TimeLimitsAreFiniteSecondsInRangeAndTheDigestPauseWholeMilliseconds) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
        std::optional<int> pause;
    };
    // Both ends of each range are allowed: 0.1 to 86400 for seconds, 0 to 60000 for the pause. inf
    // and nan are texts a number parser may accept, so they need refusing on their own.
    const Case cases[] = {
        {"1.5", 1.5, std::nullopt},
        {"0.1", 0.1, std::nullopt},
        {"86400", 86400, std::nullopt},
        {"0", std::nullopt, 0},
        {"0.05", std::nullopt, std::nullopt},
        {"86401", std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"500", 500, 500},
        {"60000", 60000, 60000},
        {"60001", 60001, std::nullopt},
    };
    // Each text goes through both readers, which share no rule: 0 is a pause but no time limit,
    // 1.5 the reverse, 500 is good for both and 60001 only for seconds.
    for (const Case& c : cases) {
        EXPECT_EQ(limitSeconds(QString::fromLatin1(c.text)), c.seconds) << c.text;
        EXPECT_EQ(digestPauseMs(QString::fromLatin1(c.text)), c.pause) << c.text;
    }
}

TEST(Settings, WhatTheEnvironmentGetsWrongIsALineAndTheDefault) {
    qputenv("KORSLENTA_READ_TIMEOUT", "1e300");
    qputenv("KORSLENTA_CONNECT_TIMEOUT", "nan");
    // A pause of 0 is valid, so it is taken over and adds no line to the problems.
    qputenv("KORSLENTA_DIGEST_PAUSE", "0");
    qputenv("KORSLENTA_PASSWORD", "");
    RegisterSettings s = RegisterSettings::fromEnvironment();
    EXPECT_EQ(s.readTimeout.count(), 30000);
    EXPECT_EQ(s.connectTimeout.count(), 5000);
    EXPECT_EQ(s.digestPause.count(), 0);
    // The lines come in the order fromEnvironment gives them, not the order the variables were set
    // in, and the whole list is compared, so an extra line fails too.
    EXPECT_EQ(s.environmentProblems,
              (QStringList{"KORSLENTA_PASSWORD пуст: РРО не примет пустой пароль",
                           "KORSLENTA_CONNECT_TIMEOUT=«nan»: нужно число секунд от 0,1 до 86400; "
                           "взято 5 с",
                           "KORSLENTA_READ_TIMEOUT=«1e300»: нужно число секунд от 0,1 до 86400; "
                           "взято 30 с"}));
    // Half a unit would do for a time limit in seconds, but the pause takes whole milliseconds, so
    // the default of 500 stands.
    qputenv("KORSLENTA_DIGEST_PAUSE", "0.5");
    // Without these three gone, their lines would stand in the second list beside the one for the
    // pause.
    qunsetenv("KORSLENTA_PASSWORD");
    qunsetenv("KORSLENTA_READ_TIMEOUT");
    qunsetenv("KORSLENTA_CONNECT_TIMEOUT");
    s = RegisterSettings::fromEnvironment();
    qunsetenv("KORSLENTA_DIGEST_PAUSE");
    EXPECT_EQ(s.digestPause.count(), 500);
    EXPECT_EQ(s.environmentProblems,
              QStringList{"KORSLENTA_DIGEST_PAUSE=«0.5»: нужно целое число миллисекунд от 0 до "
                          "60000; взято 500 мс"});
}
