#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Settings.h"

using namespace korslenta;

TEST(Settings, MissingFileGivesDefaultAndEmptyValueStaysEmpty) {
    QTemporaryDir dir;
    EXPECT_EQ(readAddress(dir.path()), "192.168.0.2");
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

TEST(Settings, EnvironmentGivesCredentialsAndTimeLimits) {
    qputenv("KORSLENTA_USER", "7");
    qputenv("KORSLENTA_READ_TIMEOUT", "1.5");
    qputenv("KORSLENTA_ANSWER_TIMEOUT", "7");
    const RegisterSettings s = RegisterSettings::fromEnvironment();
    qunsetenv("KORSLENTA_USER");
    qunsetenv("KORSLENTA_READ_TIMEOUT");
    qunsetenv("KORSLENTA_ANSWER_TIMEOUT");
    EXPECT_EQ(s.user, "7");
    EXPECT_EQ(s.readTimeout.count(), 1500);
    EXPECT_EQ(s.answerTimeout.count(), 7000);
    EXPECT_EQ(RegisterSettings::fromEnvironment().user, "1");
    EXPECT_EQ(RegisterSettings::fromEnvironment().answerTimeout.count(), 120000);
}
