/*
 * Drives the register commands over HTTP from start to end: a test fills the table, scripts what
 * the peer will answer, runs a command through the fixture's context, then looks at the cells, the
 * requests the peer took, the log and the boxes. Answers are used up in the order scripted, one to
 * a request, so the script has to be in place before the command runs. A write begins by reading
 * the register's codes, so its first answer is that list and the answers to its batches follow.
 * Where the script runs out the peer hangs up, which is how these tests lose a connection.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>

#include "register/ConnectCommands.h"
#include "register/plu/DeleteAllPlu.h"
#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;
using Box = RecordingUi::Box;

namespace {

// The code goes in unquoted, so it must be text that can stand as a JSON number; the name is not
// escaped, so it must hold no quote or backslash.
std::string record(const std::string& code, const std::string& name = "Товар") {
    return "{\"Code\":" + code + ",\"Name\":\"" + name +
           "\",\"Price\":1.5,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":0,\"Flg\":0}";
}

// The text starts as "[", so a size above 1 means a record is already in and a comma is due. No
// records give "[]", the answer of a register that holds nothing.
std::string array(const std::vector<std::string>& records) {
    std::string out = "[";
    for (const auto& r : records) out += (out.size() > 1 ? "," : "") + r;
    return out + "]";
}

// Fills rows `from` to `to`, both included; row 0 is the header, so callers start at 1. The price
// is typed with a comma and is expected in requests as 1.5. Rows outside the range stay as they
// were, which lets a test leave a gap.
void fillCodes(ItemTable& t, int from, int to, int codeBase = 0) {
    for (int r = from; r <= to; ++r) {
        t.setText(0, r, QString::number(codeBase + r));
        t.setText(1, r, QStringLiteral("Товар %1").arg(r));
        t.setText(2, r, QStringLiteral("1,5"));
        for (int c = 3; c < 8; ++c) t.setText(c, r, QStringLiteral("1"));
    }
}

// Records a batch carries, counted by their first member: a batch may hold a code that is no
// JSON number.
int recordsIn(const std::string& body) {
    int records = 0;
    // Starting again at `at + 1` steps off the match just counted; from `at` itself the loop would
    // find the same record for ever.
    for (std::size_t at = body.find("{\"Code\":"); at != std::string::npos;
         at = body.find("{\"Code\":", at + 1))
        ++records;
    return records;
}

// The value must bring its own leading blank, as in " PATCH", because the header goes out with two
// blanks after the colon. The closing line break makes the match cover the value to its end.
bool hasOverride(const RecordingPeer::Request& r, const std::string& value) {
    return r.head.find("X-HTTP-Method-Override: " + value + "\r\n") != std::string::npos;
}

}  // namespace

// The codes arrive as 30, 4, 100 and must land in rows 1 to 3 as 4, 30, 100. Sorted as text they
// would stand as 100, 30, 4, so the order checked here is that of numbers.
TEST(ReadCommand, FillsRowsSortedByCodeAndCountsCodes) {
    LinkFixture f;
    appendHeaders(f.table);
    // Row 7 lies beyond the three records. Its old text, its mark and the table's editing state
    // must all be gone after a good read, or leftovers would pass for items of the register.
    f.table.setText(1, 7, "старое");
    f.table.setMarked(1, 7, true);
    f.table.setEditing(true);
    f.peer.script(
        {answer200(array({record("30", "Хлеб"), record("4", "Молоко"), record("100", "")}))});
    const ReadOutcome out = readPluTable(f.ctx);
    EXPECT_TRUE(out.answered);
    EXPECT_EQ(f.table.text(0, 1), "4");
    EXPECT_EQ(f.table.text(1, 1), "Молоко");  // UTF-8 without charset comes back whole
    EXPECT_EQ(f.table.text(0, 2), "30");
    EXPECT_EQ(f.table.text(0, 3), "100");
    // An empty name is shown as a single blank, not as an empty cell.
    EXPECT_EQ(f.table.text(1, 3), " ");
    EXPECT_EQ(f.table.text(2, 2), "1.5");
    EXPECT_EQ(f.table.text(1, 7), "");
    EXPECT_FALSE(f.table.marked(1, 7));
    EXPECT_FALSE(f.table.editing());
    EXPECT_EQ(f.table.rowCount(), 15000);
    EXPECT_EQ(f.table.fixedRows(), 1);
    EXPECT_EQ(f.ui.counter, "3");
    EXPECT_EQ(f.ui.logLines.mid(0, 4), (QStringList{"проверка связи с рро", "чтение кодов из РРО",
                                                    "Get запрос /cgi/tbl/PLU", "ответ РРО:"}));
    EXPECT_EQ(f.ui.boxes, (std::vector<Box>{{"завершено", "Корс-Лента"}}));
}

// One bad record fails the whole answer, although the records around it are good. The fault counts
// records from 1, and row 2 still holds its old name, so the answer has to be checked before the
// table is touched.
TEST(ReadCommand, RecordWithoutNameFailsTheReadAndKeepsTheTable) {
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 2);
    const std::string noName =
        "{\"Code\":2,\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":0,\"Flg\":0}";
    f.peer.script({answer200(array({record("1", "A"), noName, record("3", "C")}))});
    const ReadOutcome out = readPluTable(f.ctx);
    EXPECT_FALSE(out.answered);
    EXPECT_EQ(out.failure.reason, "ответ РРО не разобран: запись 2: нет поля Name");
    EXPECT_EQ(f.table.text(1, 2), "Товар 2");
}

TEST(ReadCommand, FailedRequestKeepsTheTable) {
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 5);
    f.table.setMarked(2, 3, true);
    f.ui.counter = "5";
    // No answer scripted: the peer closes the connection.
    const ReadOutcome out = readPluTable(f.ctx);
    // A failed read must leave cells, marks and counter as they were; clearing the table before
    // the answer is in would lose the user's rows.
    EXPECT_FALSE(out.answered);
    EXPECT_EQ(f.table.text(0, 5), "5");
    EXPECT_TRUE(f.table.marked(2, 3));
    // One box, its cause under its text, and no "завершено" after it.
    EXPECT_EQ(f.ui.steps().mid(3), (QStringList{"Нет связи с РРО"}));
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "Нет связи с РРО. Проверте настройки\n" + f.ui.logLines.last());
    EXPECT_TRUE(f.ui.logLines.last().startsWith("причина: "));
    EXPECT_EQ(f.ui.counter, "5");  // still counting the rows kept
}

TEST(ReadCommand, RecordsBeyondTheTableAreCountedAndReported) {
    LinkFixture f;
    appendHeaders(f.table);
    std::vector<std::string> records;
    // Codes arrive from 15002 down to 1, so it shows which records are dropped. With 15000 rows,
    // one of them the header, 14999 records fit: 15002 to 4 by arrival, leaving 3, 2, 1. Sorting
    // before the cut would instead leave out 15000 to 15002.
    for (int code = 15002; code >= 1; --code) records.push_back(record(std::to_string(code)));
    f.peer.script({answer200(array(records))});
    const ReadOutcome out = readPluTable(f.ctx);
    // The count covers what the register holds, including the 3 records that found no row.
    EXPECT_EQ(out.codes, 15002);
    EXPECT_EQ(out.notFitted, 3);
    EXPECT_EQ(f.table.rowCount(), 15000);
    EXPECT_EQ(f.table.fixedRows(), 1);
    EXPECT_EQ(f.table.text(0, 1), "4");  // the first 14999 records arrived, sorted
    EXPECT_EQ(f.table.text(0, 14999), "15002");
    EXPECT_TRUE(f.ui.logLines.contains("Не поместилось в таблицу: 3\nкоды: 3, 2, 1"));
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "завершено\nНе поместилось в таблицу: 3\nкоды: 3, 2, 1");
}

TEST(WriteCommand, SplitsBatchesIntoNewAndHeldItems) {
    LinkFixture f;
    appendHeaders(f.table);
    // Rows go in batches of 100, each split by what the register holds, here codes 1 to 120. Rows
    // 1-100 make one PATCH of 100; rows 101-200 make a POST of 80 new items, then a PATCH of 20;
    // rows 201-250 make a POST of 50. With the read first, that is five requests.
    fillCodes(f.table, 1, 250);
    std::vector<std::string> held;
    for (int code = 1; code <= 120; ++code) held.push_back(record(std::to_string(code)));
    f.peer.script({answer200(array(held)), answer200("[]"), answer200("[]"), answer200("[]"),
                   answer200("[]")});
    const WriteOutcome out = writePluTable(f.ctx);
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_TRUE(hasOverride(requests[1], " PATCH"));
    EXPECT_EQ(recordsIn(requests[1].body), 100);
    EXPECT_FALSE(hasOverride(requests[2], " PATCH"));
    EXPECT_EQ(recordsIn(requests[2].body), 80);
    EXPECT_TRUE(hasOverride(requests[3], " PATCH"));
    EXPECT_EQ(recordsIn(requests[3].body), 20);
    EXPECT_EQ(recordsIn(requests[4].body), 50);
    EXPECT_EQ(requests[4].body.substr(0, 14), "[{\"Code\":201,\"");
    EXPECT_NE(requests[4].body.find("\"Price\":1.5,"), std::string::npos);
    // Progress is logged once per write request and names the last row of its batch, so the split
    // second batch logs 200 twice.
    EXPECT_EQ(f.ui.logLines.filter(QRegularExpression("^загрузка ")),
              (QStringList{"загрузка 100", "загрузка 200", "загрузка 200", "загрузка 250"}));
    EXPECT_EQ(f.ui.counter, "250");
    // Three batches, not four requests: the user interface gets its turn once per batch.
    EXPECT_EQ(f.ui.eventsProcessed, 3);
    EXPECT_EQ(out.summary, "завершено");
    EXPECT_EQ(f.ui.logLines.last(), "завершено");
    EXPECT_EQ(f.ui.boxes, (std::vector<Box>{{"завершено", "Корс-Лента"}}));
}

TEST(WriteCommand, StopsAtTheFirstEmptyCodeAndComparesCodesAsTheNumbersSent) {
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 10);
    // Row 11 stays empty and ends the walk, so rows 12 to 20 are never sent. Of rows 1 to 10, the
    // codes 1.5 and 4 to 10 are new, which makes 8; rows 2 and 3 both go out as code 3 and are
    // updates. A repeated code is sent twice, not merged.
    f.table.setText(0, 1, "1.5");
    f.table.setText(0, 2, "03");  // sent as 3: the register's 3 is updated
    fillCodes(f.table, 12, 20);
    f.peer.script(
        {answer200(array({record("105"), record("3")})), answer200("[]"), answer200("[]")});
    writePluTable(f.ctx);
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(recordsIn(requests[1].body), 8);  // "1.5" is new although 105 is held
    EXPECT_TRUE(hasOverride(requests[2], " PATCH"));
    EXPECT_EQ(recordsIn(requests[2].body), 2);
    EXPECT_EQ(requests[2].body.substr(0, 11), "[{\"Code\":3,");
    // The log line is one quote mark followed by each held code and `","`, in the order the
    // register gave them. With no codes only the first quote mark is left, as the empty table test
    // expects.
    EXPECT_TRUE(f.ui.logLines.contains("\"105\",\"3\",\""));
}

TEST(WriteCommand, SummaryKeepsRefusalsWhenALaterRequestFails) {
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 150);
    // 150 new items make two POSTs. The first is answered, with code 5 refused; the second gets no
    // answer. A refusal inside an answer does not make the request a failed one, so the first
    // batch still counts as written.
    f.peer.script(
        {answer200("[]"), answer200("[{\"Code\":5,\"e\":\"x3C\"}]")});  // then the peer hangs up
    const WriteOutcome out = writePluTable(f.ctx);
    EXPECT_EQ(out.requestsFailed, 1);
    EXPECT_EQ(out.recordsRefused, 1);
    // The summary no longer reads as if every batch had arrived.
    const QString summary = "записано пакетов 1 из 2 Ошибка в коде 5 Товар уже существует";
    EXPECT_EQ(out.summary, summary);
    ASSERT_EQ(f.ui.boxes.size(), 2u);
    EXPECT_EQ(f.ui.boxes[0].caption, "Ошибка");
    EXPECT_EQ(f.ui.boxes[1], (Box{summary, "Корс-Лента"}));
    // The second batch of new items went out and its answer was lost: it is named, not re-sent.
    EXPECT_EQ(f.peer.requests().size(), 3u);
    // A lost answer leaves it open whether the register took the items, so sending them again
    // could add them twice. The 50 codes from 101 on, ending at row 150, are handed back to the
    // caller instead.
    ASSERT_EQ(out.unconfirmed.size(), 1);
    EXPECT_EQ(out.unconfirmed[0].lastRow, 150);
    EXPECT_EQ(out.unconfirmed[0].codes.size(), 50);
    EXPECT_EQ(out.unconfirmed[0].codes.front(), "101");
    EXPECT_TRUE(f.ui.logLines.contains(kAddAnswerLost));
}

TEST(WriteCommand, FailedReadOfTheRegistersCodesSendsNothing) {
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 150);
    // An error status on the first read must stop the write. Taken as an empty list, it would make
    // each row look new and send held items out as additions.
    f.peer.script({"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"});
    const WriteOutcome out = writePluTable(f.ctx);
    EXPECT_FALSE(out.tableFetched);
    EXPECT_TRUE(out.failure.failed());
    EXPECT_EQ(out.rowsWalked, 0);
    EXPECT_EQ(f.peer.requests().size(), 1u);  // the GET only: no held item goes out as new
    EXPECT_EQ(f.ui.boxSteps(),
              (std::vector<Box>{{"Нет связи с РРО. Проверте настройки", "Ошибка"}}));
    EXPECT_EQ(f.ui.logLines.back(), "запись не выполнена: коды РРО не прочитаны");
}

TEST(WriteCommand, ManyRefusalsGiveABoundedBoxAndTheWholeSummaryInTheLog) {
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 25);
    std::string refused = "[";
    for (int code = 1; code <= 25; ++code)
        refused += (code > 1 ? "," : "") + std::string("{\"Code\":") + std::to_string(code) +
                   ",\"e\":\"x3C\"}";
    f.peer.script({answer200("[]"), answer200(refused + "]")});
    const WriteOutcome out = writePluTable(f.ctx);
    ASSERT_EQ(out.refusals.size(), 25);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    // Twenty line breaks hold 20 refusals and a tail for the other 5, which keeps the box on the
    // screen. The details carry all 25 lines, and the log carries the full summary.
    EXPECT_EQ(f.ui.boxes[0].text.count(u'\n'), 20);
    EXPECT_TRUE(f.ui.boxes[0].text.endsWith("… и ещё 5"));
    EXPECT_EQ(f.ui.boxes[0].details.count(u'\n'), 24);
    EXPECT_EQ(f.ui.logLines.last(), out.summary);
    EXPECT_TRUE(out.summary.endsWith(" Ошибка в коде 25 Товар уже существует"));
}

TEST(WriteCommand, EmptyTableSendsOnlyTheRead) {
    LinkFixture f;
    appendHeaders(f.table);
    f.peer.script({answer200("[]")});
    EXPECT_EQ(writePluTable(f.ctx).summary, "завершено");
    EXPECT_EQ(f.peer.requests().size(), 1u);
    EXPECT_TRUE(f.ui.logLines.contains("\""));
}

TEST(WriteCommand, DigestChallengeGoesThroughTheHandler) {
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 2);
    const std::string challenge =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n1\", "
        "qop=\"auth\"\r\n"
        "Content-Length: 0\r\n\r\n";
    // The read passes without a challenge; the first batch draws it. The handler must then repeat
    // that batch with the same body and an Authorization header, which makes three requests in
    // all, and log the step once.
    f.peer.script({answer200("[]"), challenge, answer200("[]")});
    writePluTable(f.ctx);
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].body, requests[1].body);
    EXPECT_NE(requests[2].head.find("Authorization: Digest username=\"1\""), std::string::npos);
    EXPECT_EQ(f.ui.logLines.count("Аутентификация Digest"), 1);
}

TEST(DeleteAllCommand, SendsPutOverrideWithEmptyArray) {
    LinkFixture f;
    f.peer.script({answer200("{\"ok\":1}", "text/plain")});
    EXPECT_TRUE(deleteAllPlu(f.ctx).answered);
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The whole request is compared byte for byte, so a change in header order, blanks or protocol
    // version shows here. The method travels as a POST with an override, and the length of 2 is
    // the body "[]".
    EXPECT_EQ(requests[0].raw(),
              "POST /cgi/tbl/PLU HTTP/1.0\r\nConnection: keep-alive\r\nContent-Type: "
              "application/x-www-form-urlencoded\r\n"
              "Content-Length: 2\r\nHost: " +
                  f.peer.address() +
                  "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                  "Accept-Encoding: identity\r\nReferer: http://" +
                  f.peer.address() +
                  "/index.html\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                  "X-HTTP-Method-Override:  PUT\r\n\r\n[]");
    EXPECT_EQ(f.ui.logLines,
              (QStringList{"проверка связи с рро", "удаление кодов РРО",
                           "Post запрос /cgi/tbl/PLU метод PUT ", "ответ РРО:", "{\"ok\":1}"}));
}

TEST(DeleteAllCommand, UnreachableRegisterEndsWithItsFailureAlone) {
    LinkFixture f;
    EXPECT_FALSE(deleteAllPlu(f.ctx).answered);
    // The log stops at the failure: no "ответ РРО:" line may appear when nothing was answered.
    EXPECT_EQ(f.ui.steps(),
              (QStringList{"проверка связи с рро", "удаление кодов РРО",
                           "Post запрос /cgi/tbl/PLU метод PUT ", "Нет связи с РРО"}));
    EXPECT_EQ(f.ui.boxSteps(),
              (std::vector<Box>{{"Нет связи с РРО. Проверте настройки", "Ошибка"}}));
}

namespace {

// A small embedded server: its 401 comes as HTTP/1.0 without a Connection header, and it closes
// the connection a moment later, while the client may already be sending the repeat on it.
TEST(EveryCommand, SurvivesARegisterThatClosesAfterItsChallenge) {
    using namespace std::chrono_literals;
    const std::string challenge =
        "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
        "Content-Length: 0\r\n\r\n";
    // `run` tells whether the command succeeded. The number of answers is also the number of
    // different requests the command makes: two for a write, which reads the codes and then sends
    // its one row as a new item.
    struct Case {
        const char* name;
        std::function<bool(CommandContext&)> run;
        std::vector<std::string> answers;  // each after its own challenge
    };
    const Case cases[] = {
        {"connect",
         [](CommandContext& c) { return connectRegister(c).answered; },
         {answer200("{\"model\":\"M\",\"serial\":\"S\",")}},
        {"read",
         [](CommandContext& c) { return readPluTable(c).answered; },
         {answer200(array({record("7")}))}},
        {"write",
         [](CommandContext& c) {
             const WriteOutcome out = writePluTable(c);
             return out.tableFetched && out.requestsFailed == 0;
         },
         {answer200("[]"), answer200("[]")}},
        {"delete-all",
         [](CommandContext& c) { return deleteAllPlu(c).answered; },
         {answer200("[]")}},
    };
    for (const auto closeDelay : {0ms, 10ms, 50ms}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " closing after " +
                         std::to_string(closeDelay.count()) + " ms");
            LinkFixture f;
            appendHeaders(f.table);
            fillCodes(f.table, 1, 1);
            std::vector<RecordingPeer::Answer> script;
            for (const std::string& answer : c.answers) {
                // The challenge carries the delay after which the peer closes the connection. The
                // real answer behind it is for the repeated request, so each answer of the case
                // uses up two script entries.
                script.push_back({challenge, true, false, 0ms, 0ms, closeDelay});
                script.push_back({answer});
            }
            f.peer.scriptAnswers(script);
            EXPECT_TRUE(c.run(f.ctx));
            const auto requests = f.peer.requests();
            // Each request once, and once more with its answer to the challenge: no more.
            ASSERT_EQ(requests.size(), 2 * c.answers.size());
            // Requests come in pairs, the even index challenged and the odd one its repeat. A
            // write thus gives read, read again, add, add again, and a repeat must carry the body
            // of the request just before it.
            for (std::size_t i = 1; i < requests.size(); i += 2) {
                EXPECT_EQ(requests[i].body, requests[i - 1].body);
                EXPECT_NE(requests[i].head.find("\r\nAuthorization: Basic "), std::string::npos);
            }
        }
    }
}

}  // namespace

TEST(WriteCommand, ChangedOnlyBatchesTheRowsTheRegisterDoesNotHoldAsTheyAre) {
    // 250 rows the register holds as they are, but for a new name in each of rows 3, 150 and
    // 240, and row 251 it does not hold: one POST and one PATCH, both in the one batch.
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 251);
    std::vector<std::string> held;
    // The held quantity is 1.0 where the cell says 1, and the price 1.5 where the cell says 1,5.
    // Rows must be compared by number, not by text, or all 250 would count as changed.
    for (int code = 1; code <= 250; ++code)  // as fillCodes fills the rows
        held.push_back("{\"Code\":" + std::to_string(code) + ",\"Name\":\"Товар " +
                       std::to_string(code) +
                       "\",\"Price\":1.5,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1.0,\"Flg\":1}");
    for (int row : {3, 150, 240}) f.table.setText(1, row, QStringLiteral("Новое имя"));
    f.peer.script({answer200(array(held)), answer200("[]"), answer200("[]")});
    const WriteOutcome out = writeChangedPluTable(f.ctx);
    const auto requests = f.peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(recordsIn(requests[1].body), 1);
    EXPECT_EQ(requests[1].body.substr(0, 14), "[{\"Code\":251,\"");
    EXPECT_TRUE(hasOverride(requests[2], " PATCH"));
    EXPECT_EQ(recordsIn(requests[2].body), 3);
    EXPECT_TRUE(f.ui.logLines.contains("без изменений: 247"));
    // The batch is filled with changed rows only, so rows 3, 150, 240 and 251 share one although
    // they lie far apart. Both of its requests log 251, its last row.
    EXPECT_EQ(f.ui.logLines.filter(QRegularExpression("^загрузка ")),
              (QStringList{"загрузка 251", "загрузка 251"}));
    EXPECT_EQ(out.rowsSent, 4);
    EXPECT_EQ(out.rowsUnchanged, 247);
    EXPECT_EQ(f.ui.boxes, (std::vector<Box>{{"отправлено: 4, без изменений: 247", "Корс-Лента"}}));

    // Nothing left to change: the read only, no write request, the closing box all the same.
    LinkFixture same;
    appendHeaders(same.table);
    fillCodes(same.table, 1, 250);
    // Only one answer is scripted: any write request here would meet a closed connection and fail.
    same.peer.script({answer200(array(held))});
    EXPECT_EQ(writeChangedPluTable(same.ctx).rowsSent, 0);
    EXPECT_EQ(same.peer.requests().size(), 1u);
    EXPECT_TRUE(same.ui.logLines.contains("без изменений: 250"));
    EXPECT_EQ(
        same.ui.boxes,
        (std::vector<Box>{{"ничего не отправлено: РРО уже хранит каждый товар", "Корс-Лента"}}));
}

TEST(InterimAnswers, AreReadPastAndA101FailsNamingIt) {
    // Two interim answers stand in front of the final one in the same bytes. Taking the first
    // status line as the answer would read 103 as the result, and for an add would report items as
    // lost that the register took.
    const std::string early =
        "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n"
        "HTTP/1.1 102 Processing\r\n\r\n";
    {
        LinkFixture f;
        appendHeaders(f.table);
        f.peer.script({early + answer200(array({record("4", "Молоко")}))});
        const ReadOutcome out = readPluTable(f.ctx);
        EXPECT_TRUE(out.answered);
        EXPECT_EQ(f.table.text(1, 1), "Молоко");
    }
    {
        // The add was carried out: its answer behind the interim ones counts, nothing is lost.
        LinkFixture f;
        appendHeaders(f.table);
        fillCodes(f.table, 1, 2);
        f.peer.script({answer200("[]"), early + answer200("[]")});
        const WriteOutcome out = writePluTable(f.ctx);
        EXPECT_EQ(out.requestsFailed, 0);
        EXPECT_EQ(out.batchesWritten, 1);
        EXPECT_TRUE(out.unconfirmed.isEmpty());
        EXPECT_EQ(out.summary, "завершено");
        EXPECT_EQ(f.peer.requests().size(), 2u);
    }
    {
        LinkFixture f;
        appendHeaders(f.table);
        // Unlike the other 1xx codes, 101 ends HTTP on the connection, so no final answer will
        // follow it. It has to fail at once with its status kept, not be read past.
        f.peer.script(
            {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
             "Connection: Upgrade\r\n\r\n"});
        const ReadOutcome out = readPluTable(f.ctx);
        EXPECT_FALSE(out.answered);
        EXPECT_EQ(out.failure.httpStatus, 101);
        EXPECT_TRUE(out.failure.reason.startsWith("РРО ответил кодом 101"));
    }
}

// A number cell goes out as the number a spreadsheet reads in it; any other text stops the write
// before anything is sent, the register's codes not even read.
TEST(WriteCommand, NumberCellsGoOutAsNumbersOrStopTheWrite) {
    struct Case {
        const char* price;
        const char* sent;  // the Price token, or null: the write stops
    };
    // A comma or a dot is the decimal mark, and plain, no-break and thin spaces may group digits.
    // A leading zero or plus sign is dropped because JSON allows neither, while trailing zeros
    // stay: 10,50 goes out as 10.50. Two commas are ambiguous and stop the write.
    const Case cases[] = {
        {"10,50", "10.50"},
        {"012", "12"},
        {"+5", "5"},
        {"1 234,50", "1234.50"},
        {"1\u00a0234", "1234"},
        {"1\u2009234,5", "1234.5"},
        {" 7 ", "7"},
        {"12 руб", nullptr},
        {"", nullptr},
        {"1,234,56", nullptr},
        {"0x10", nullptr},
        {"1e", nullptr},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        appendHeaders(f.table);
        fillCodes(f.table, 1, 5);
        f.table.setText(2, 5, QString::fromUtf8(c.price));
        f.peer.script({answer200("[]"), answer200("[]")});
        const WriteOutcome out = writePluTable(f.ctx);
        const auto requests = f.peer.requests();
        if (c.sent) {
            ASSERT_EQ(requests.size(), 2u) << c.price;
            const nlohmann::json body = nlohmann::json::parse(requests[1].body);
            EXPECT_EQ(body.size(), 5u);
            // The token is sought in the raw body, since a parsed number could not tell 10.50 from
            // 10.5. The following member name fixes where the token ends, so 12 would not match
            // 12.5.
            EXPECT_NE(requests[1].body.find(std::string("\"Price\":") + c.sent + ",\"Dep\""),
                      std::string::npos)
                << c.price;
            continue;
        }
        // Rows 1 to 4 are good, yet nothing at all is sent, even though answers are scripted: the
        // cells are checked before the first request.
        EXPECT_EQ(requests.size(), 0u) << c.price;
        const QString cell = QStringLiteral("строка 5, цена «%1»: не число").arg(c.price);
        ASSERT_EQ(out.cellsNotNumbers.size(), 1) << c.price;
        EXPECT_TRUE(f.ui.logLines.contains(cell));
        ASSERT_EQ(f.ui.boxes.size(), 1u);
        EXPECT_EQ(f.ui.boxes[0], (Box{kNotNumbersStop + ":\n" + cell, "Ошибка"}));
    }
    LinkFixture f;
    appendHeaders(f.table);
    fillCodes(f.table, 1, 30);
    // 25 bad cells among 30 rows: the result and the log name each one, while the box lists 20 and
    // counts the other 5.
    for (int row = 1; row <= 25; ++row) f.table.setText(6, row, "много");
    const WriteOutcome out = writePluTable(f.ctx);
    EXPECT_EQ(f.peer.requests().size(), 0u);
    EXPECT_EQ(out.cellsNotNumbers.size(), 25);
    EXPECT_EQ(f.ui.logLines.filter("кол-во «много»: не число").size(), 25);
    EXPECT_TRUE(f.ui.boxes[0].text.endsWith("строка 20, кол-во «много»: не число\nи ещё 5"));
}
