#include <gtest/gtest.h>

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

TEST(PluRecord, JoinsCellTextsWithFixedPiecesAndTheCommaRule) {
    ItemTable t;
    fillRow(t, 1, {"12", "Хлеб", "10,5", "1", "1", "2", "0,25", "0"});
    EXPECT_EQ(recordText(t, 1),
              "{\"Code\":12,\"Name\":\"Хлеб\",\"Price\":10.5,\"Dep\":1,\"Grp\":1,\"Tax\":2,\"Qty\":"
              "0.25,\"Flg\":0},");

    fillRow(t, 2, {"1", "a \"b\" ", "1,234,56", "", "3", "", "2,5", ""});
    EXPECT_EQ(recordText(t, 2),
              "{\"Code\":1,\"Name\":\"a \"b\" "
              "\",\"Price\":1.234,56,\"Dep\":,\"Grp\":3,\"Tax\":,\"Qty\":2.5,\"Flg\":},");
}

TEST(PluRecord, ArrayAccumulatorClosesToBracketsOrALoneBracket) {
    ArrayText a;
    EXPECT_EQ(a.close(), "]");
    a.append("{\"Code\":1},");
    EXPECT_EQ(a.close(), "[{\"Code\":1}]");
    a.append("{\"Code\":2},");
    EXPECT_EQ(a.close(), "[{\"Code\":1},{\"Code\":2}]");
    a.clear();
    EXPECT_EQ(a.close(), "]");
}

TEST(PluRecord, ReadBackGivesTheCellsItWasWrittenFrom) {
    ItemTable t;
    fillRow(t, 1, {"77", "Сыр Гауда", "99.90", "1", "2", "3", "1.5", "0"});
    const QString record = recordText(t, 1);
    const PluTableReading read = readPluTableAnswer(u'[' + record.chopped(1) + u']');
    ASSERT_TRUE(read.read()) << read.fault.toStdString();
    ItemTable back;
    for (int c = 0; c < 8; ++c) back.setText(c, 1, read.columns[std::size_t(c)].value(0));
    EXPECT_EQ(recordText(back, 1), record);
}

TEST(WriteSummary, BuildsTheClosingMessageFromEveryAnswer) {
    struct Case {
        const char* name;
        QStringList answers;
        QString summary;
        int refused;
    };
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
        int refused = -1;
        EXPECT_EQ(writeSummary(c.answers, &refused), c.summary) << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
    }
}
