/*
 * Checks how the refusals in the register's answers become the summary line and the closing box.
 * refusals() takes code and error pairs out of the JSON bodies in the order of the answers, and
 * writeSummary() turns either the bodies or such a list into one line. summaryBox() takes the list
 * together with that line and divides the result between the box text and its details. The first
 * test works from raw bodies, the second from a list built by hand that passes the limit of the
 * box.
 */
#include <gtest/gtest.h>

#include "register/plu/WriteSummary.h"

using namespace korslenta;

namespace {

TEST(WriteSummary, EachErrorGoesWithTheCodeOfItsOwnRecord) {
    struct Case {
        const char* name;
        QStringList answers;
        QList<Refusal> refused;
        QString summary;
    };
    // A refusal whose record has no Code carries an empty one, and its part of the summary is the
    // error text alone.
    const QString none;
    const Case cases[] = {
        {"a record without Code in an earlier batch shifts nothing",
         {"[{\"e\":\"xC2\"}]", "[]", "[{\"Code\":150,\"e\":\"x3C\"}]"},
         {{none, "xC2"}, {"150", "x3C"}},
         " Неверный параметр Ошибка в коде 150 Товар уже существует"},
        {"a record without Code between two with one",
         {"[{\"Code\":1,\"e\":\"x3C\"},{\"e\":\"xC2\"},{\"Code\":3,\"e\":\"x10\"}]"},
         {{"1", "x3C"}, {none, "xC2"}, {"3", "x10"}},
         " Ошибка в коде 1 Товар уже существует Неверный параметр Ошибка в коде 3 Ошибка ( x10 )"},
        {"error before the code, other members around",
         {"[{\"e\":\"x3C\",\"Code\":7,\"Name\":\"a\"}]"},
         {{"7", "x3C"}},
         " Ошибка в коде 7 Товар уже существует"},
        {"keys inside a string value are no members",
         {"[{\"Code\":4,\"Name\":\"\\\"e\\\":\\\"zz {\\\"Code\\\":9,\",\"e\":\"x3C\"}]"},
         {{"4", "x3C"}},
         " Ошибка в коде 4 Товар уже существует"},
        {"members written with blanks, a code as a string",
         {"[ {\n  \"Code\": 5,\n  \"e\": \"x3C\"\n}, {\"e\" : \"xC2\", \"Code\" : \"6\"} ]"},
         {{"5", "x3C"}, {"6", "xC2"}},
         " Ошибка в коде 5 Товар уже существует Ошибка в коде 6 Неверный параметр"},
        {"a body that is no JSON names nothing", {"\"Code\":5,\"e\":\"x3C\""}, {}, "завершено"},
        {"nothing refused", {"[]", "{}", ""}, {}, "завершено"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusals(c.answers), c.refused) << c.name;
        // Starting at -1 shows that the count is really written, even in the cases where it must
        // be 0.
        int refused = -1;
        EXPECT_EQ(writeSummary(c.answers, &refused), c.summary) << c.name;
        EXPECT_EQ(refused, c.refused.size()) << c.name;
    }
}

}  // namespace

namespace {

TEST(WriteSummary, ClosingBoxShowsTwentyRefusalsAndTheRestInItsDetails) {
    QList<Refusal> refused;
    for (int code = 1; code <= 20; ++code) refused.append({QString::number(code), "x3C"});
    const QString twenty = writeSummary(refused);
    const SummaryBox fits = summaryBox(refused, twenty);
    EXPECT_EQ(fits.text, twenty);  // up to twenty the box says what the log says
    EXPECT_TRUE(fits.details.isEmpty());

    refused.append({QString(), "xC2"});
    // With the 20 from before and the one without a code, 22 to 14999 makes 14999 refusals: 20
    // lines in the box, 14979 left over, and all of them in the details.
    for (int code = 22; code <= 14999; ++code) refused.append({QString::number(code), "x3C"});
    const SummaryBox box = summaryBox(refused, writeSummary(refused));
    const QStringList lines = box.text.split(u'\n');
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[0], "Ошибка в коде 1 Товар уже существует");
    EXPECT_EQ(lines[19], "Ошибка в коде 20 Товар уже существует");
    EXPECT_EQ(lines[20], "… и ещё 14979");
    const QStringList details = box.details.split(u'\n');
    ASSERT_EQ(details.size(), 14999);
    EXPECT_EQ(details[20], "Неверный параметр");
    EXPECT_EQ(details.last(), "Ошибка в коде 14999 Товар уже существует");
}

}  // namespace
