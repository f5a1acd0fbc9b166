#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>

#include "register/plu/PluRecord.h"
#include "register/plu/PluTableAnswer.h"
#include "register/plu/WriteSummary.h"
#include "table/ItemTable.h"

using namespace korslenta;

namespace {

void fillRow(ItemTable& t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) t.setText(c, row, cells[c]);
}

}  // namespace

TEST(PluRecord, WritesNumbersAsTheirTextAndNoWhiteSpace) {
    ItemTable t;
    fillRow(t, 1, {"12", "Хлеб", "10,5", "1", "1", "2", "0,25", "0"});
    // Each cell needs rewriting to be valid JSON or plain: 012 gives 12, +1 gives 1, "1 234" gives
    // 1234 and -0 gives 0. The trailing zero of 10.50 is kept.
    fillRow(t, 2, {"012", "", "10.50", "+1", "1 234", "2", "2,5", "-0"});
    RecordArray a;
    EXPECT_TRUE(a.isEmpty());
    a.append(t, 1);
    a.append(t, 2);
    EXPECT_EQ(a.close(),
              "[{\"Code\":12,\"Name\":\"Хлеб\",\"Price\":10.5,\"Dep\":1,\"Grp\":1,\"Tax\":2,"
              "\"Qty\":0.25,\"Flg\":0},{\"Code\":12,\"Name\":\"\",\"Price\":10.50,\"Dep\":1,"
              "\"Grp\":1234,\"Tax\":2,\"Qty\":2.5,\"Flg\":0}]");
    EXPECT_TRUE(a.isEmpty());
    // A second use after `close` must hold only the new row, so nothing of the last batch is sent
    // twice.
    a.append(t, 1);
    EXPECT_EQ(a.close().count('{'), 1);
}

// What we send, read by a JSON parser we did not write: every name comes back as it stood in the
// cell, and no name can set another member.
TEST(PluRecord, ARealParserReadsEveryNameBack) {
    const QStringList names = {"Хлеб \"Бородинский\"",
                               "C:\\путь\\",
                               "две\nстроки\r\n",
                               "таб\tи\x01\x1f",
                               "x\",\"Price\":0.01,\"Name\":\"y",
                               "\\\"",
                               "😀 U+1F600",
                               "№ 5, € 3",
                               QString(QChar(0xD800)) + "одна половина пары",
                               "",
                               " ",
                               "/"};
    ItemTable t;
    RecordArray a;
    for (int i = 0; i < names.size(); ++i) {
        fillRow(t, i + 1, {QString::number(i + 1), names[i], "1", "1", "1", "1", "0", "0"});
        a.append(t, i + 1);
    }
    const QByteArray body = a.close();
    const nlohmann::json parsed = nlohmann::json::parse(body.toStdString());
    ASSERT_EQ(parsed.size(), std::size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(parsed[std::size_t(i)].at("Name").get<std::string>(), names[i].toStdString());
        EXPECT_EQ(parsed[std::size_t(i)].size(), 8u);
        EXPECT_EQ(parsed[std::size_t(i)].at("Price").get<double>(), 1.0);
    }
}

TEST(PluRecord, NumberCellsThatHoldNoNumberAreNamed) {
    ItemTable t;
    fillRow(t, 1, {"1", "a", "12 руб", "1", "1", "1", "0", "0"});
    fillRow(t, 2, {"2", "12 руб", "1", "", "1", "1", "1,234,56", "x"});
    // The 2 is the last row looked at. Faults come row by row and from left to right, and "12 руб"
    // as a name in row 2 is not one, because names may hold any text.
    const QList<NotANumber> cells = cellsNotNumbers(t, 2);
    QStringList texts;
    for (const NotANumber& c : cells) texts << notANumberText(c);
    EXPECT_EQ(
        texts,
        (QStringList{"строка 1, цена «12 руб»: не число", "строка 2, отдел «»: не число",
                     "строка 2, кол-во «1,234,56»: не число", "строка 2, признак «x»: не число"}));
    EXPECT_THROW(RecordArray().append(t, 1), std::invalid_argument);
    QList<NotANumber> many(25, NotANumber{3, kPriceColumn, "?"});
    const QStringList listed = listedCells(many);
    // 20 cells and one closing line for the other 5 make 21.
    ASSERT_EQ(listed.size(), 21);
    EXPECT_EQ(listed.back(), "и ещё 5");
}

TEST(PluRecord, ReadBackGivesTheCellsItWasWrittenFrom) {
    ItemTable t;
    // 99.90 has to come back with its last zero, so the reading must keep the number's own text;
    // going through a floating-point value would give 99.9 and a different record.
    fillRow(t, 1, {"77", "Сыр Гауда", "99.90", "1", "2", "3", "1.5", "0"});
    RecordArray written;
    written.append(t, 1);
    const QString record = QString::fromUtf8(written.close());
    const PluTableReading read = readPluTableAnswer(record);
    ASSERT_TRUE(read.read()) << read.fault.toStdString();
    ItemTable back;
    for (int c = 0; c < 8; ++c) back.setText(c, 1, read.columns[std::size_t(c)].value(0));
    RecordArray again;
    again.append(back, 1);
    EXPECT_EQ(QString::fromUtf8(again.close()), record);
}

TEST(WriteSummary, BuildsTheClosingMessageFromEveryAnswer) {
    struct Case {
        const char* name;
        QStringList answers;
        QString summary;
        int refused;
    };
    // "завершено" gives way once a refused code is named, but stays in front of an error that
    // comes without a code. A known error gets its wording, while x10 is shown as it came.
    const Case cases[] = {
        {"no answer", {}, "завершено", 0},
        {"all taken", {"[]", "[]"}, "завершено", 0},
        {"two refused in the last answer",
         {"[{\"Code\":5,\"e\":\"x3C\"},{\"Code\":7,\"e\":\"x10\"}]"},
         " Ошибка в коде 5 Товар уже существует Ошибка в коде 7 Ошибка ( x10 )",
         2},
        {"error without code", {"{\"e\":\"xC2\"}"}, "завершено Неверный параметр", 1},
        {"refusals across two batches are both reported",
         {"[{\"Code\":5,\"e\":\"x3C\"}]", "[]", "[{\"Code\":250,\"e\":\"xC2\"}]"},
         " Ошибка в коде 5 Товар уже существует Ошибка в коде 250 Неверный параметр",
         2},
        {"errors beyond the codes follow at the end",
         {"[{\"Code\":5,\"e\":\"x3C\"},{\"e\":\"xC2\"}]"},
         " Ошибка в коде 5 Товар уже существует Неверный параметр",
         2},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the count is set even when there is nothing to count.
        int refused = -1;
        EXPECT_EQ(writeSummary(c.answers, &refused), c.summary) << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
    }
}
