// Writes to the PLU table over loopback HTTP: adding, refusing, updating and replacing.
#include <gtest/gtest.h>

#include "tests/emulator/LoopbackHttp.h"

namespace korslenta::emulator::testing {
namespace {

// The codes are sent as 30, 4, 100 and must come back as 4, 30, 100. Sorting them as text would
// give 100, 30, 4, so this also pins the numeric order.
TEST(TableWrites, AddedRecordsComeBackSortedInTheRegistersLayout) {
    Emulator emulator;
    const auto answer = emulator.post(array({record(30, "Хлеб", "10.5"), record(4), record(100)}));
    EXPECT_EQ(answer.result_int(), 200);
    // The body of an answer to a write lists the refused records, so an empty array means all were
    // taken.
    EXPECT_EQ(answer.body(), "[]");

    const auto table = emulator.get("/cgi/tbl/PLU");
    EXPECT_EQ(table[http::field::content_type], "application/json");
    // Compared as text, not as parsed JSON, so the order of members, the spacing and the form of
    // numbers such as 10.5 are fixed too.
    EXPECT_EQ(table.body(),
              "[{\"Code\":4,\"Name\":\"Товар\",\"Price\":1.5,\"Dep\":1,\"Grp\":2,\"Tax\":0,\"Qty\":"
              "1,\"Flg\":0},"
              "{\"Code\":30,\"Name\":\"Хлеб\",\"Price\":10.5,\"Dep\":1,\"Grp\":2,\"Tax\":0,\"Qty\":"
              "1,\"Flg\":0},"
              "{\"Code\":100,\"Name\":\"Товар\",\"Price\":1.5,\"Dep\":1,\"Grp\":2,\"Tax\":0,"
              "\"Qty\":1,\"Flg\":0}]");
}

// The test before this one shows the default, a bare application/json; setting the option appends
// the charset to it.
TEST(TableWrites, DeclaresACharsetOnlyWhenAskedTo) {
    RegisterOptions options;
    options.charset = "utf-8";
    Emulator emulator(options);
    EXPECT_EQ(emulator.get("/cgi/tbl/PLU")[http::field::content_type],
              "application/json; charset=utf-8");
}

TEST(TableWrites, ExistingCodesAreRefusedWithX3C) {
    Emulator emulator;
    emulator.post(array({record(5, "Старое")}));
    // 5 is held already, and the second 6 of the same batch meets the first.
    const auto answer = emulator.post(array({record(5, "Новое"), record(6), record(6), record(7)}));
    // Refusals follow the order of the batch, one for each refused record, so the first 6 is
    // missing here and only the second is listed.
    EXPECT_EQ(answer.body(), "[{\"Code\":5,\"e\":\"x3C\"},{\"Code\":6,\"e\":\"x3C\"}]");
    // A refused record leaves the stored one untouched: code 5 keeps its old name.
    EXPECT_NE(emulator.get("/cgi/tbl/PLU").body().find("Старое"), std::string::npos);
    // Codes 5, 6 and 7: one from the first post and two from the second.
    EXPECT_EQ(emulator.core().itemCount(), 3u);
}

// One bad record must cost only itself. Its refusal names the code when that could be read as a
// whole number, and otherwise holds only the error.
TEST(TableWrites, MalformedRecordsAreRefusedWithXC2AndTheRestTaken) {
    struct Case {
        const char* what;
        std::string badRecord;
        std::string expectedRefusal;
    };
    const std::vector<Case> cases = {
        // The client joins cell texts without escaping, so a quote in a name breaks the JSON.
        {"unescaped quote", record(2, "Сок \"Добрый\""), "{\"Code\":2,\"e\":\"xC2\"}"},
        {"missing member",
         "{\"Code\":2,\"Name\":\"a\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1}",
         "{\"Code\":2,\"e\":\"xC2\"}"},
        {"text as price", record(2, "a", "\"1\""), "{\"Code\":2,\"e\":\"xC2\"}"},
        {"empty price cell", record(2, "a", ""), "{\"Code\":2,\"e\":\"xC2\"}"},
        {"code not a number",
         "{\"Code\":x,\"Name\":\"a\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":"
         "0}",
         "{\"e\":\"xC2\"}"},
        {"fractional code",
         "{\"Code\":2.5,\"Name\":\"a\",\"Price\":1,\"Dep\":1,\"Grp\":1,\"Tax\":1,\"Qty\":1,\"Flg\":"
         "0}",
         "{\"e\":\"xC2\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new emulator for each case, so codes 1 and 3 are free again and the count below starts
        // from zero.
        Emulator emulator;
        // The bad record stands between two good ones, so record 3 is taken only if reading
        // resumes at the right place after the damage.
        const auto answer = emulator.post(array({record(1), c.badRecord, record(3)}));
        EXPECT_EQ(answer.result_int(), 200);
        EXPECT_EQ(answer.body(), "[" + c.expectedRefusal + "]");
        EXPECT_EQ(emulator.core().itemCount(), 2u);
    }
}

// Unlike a bad record inside an array, a body that is no complete array is refused as a whole.
TEST(TableWrites, BodiesThatAreNoArrayAre400) {
    Emulator emulator;
    // The last body breaks off after its first record; the count at the end shows that this record
    // is not stored either.
    for (const std::string body : {"", "hello", "{\"Code\":1}", "[{\"Code\":1"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(emulator.post(body).result_int(), 400);
    }
    // The body is a valid empty array here, so the 400 comes from the override, which names no
    // supported operation.
    EXPECT_EQ(emulator.post("[]", " DELETE").result_int(), 400);
    EXPECT_EQ(emulator.core().itemCount(), 0u);
}

TEST(TableWrites, PatchUpdatesHeldCodesAndRefusesUnknownOnes) {
    Emulator emulator;
    emulator.post(array({record(1, "Было"), record(2, "Было")}));
    // Blanks around the override and its letter case must not matter. Each round also puts the
    // override text into the new name, so a name left over from the round before cannot satisfy
    // the search.
    for (const std::string override : {" PATCH", "patch", "Patch "}) {
        SCOPED_TRACE(override);
        const auto answer =
            emulator.post(array({record(2, "Стало" + override), record(9)}), override);
        // Code 2 is held and updated; code 9 is not held, and an update does not add it but
        // refuses it with x3D.
        EXPECT_EQ(answer.body(), "[{\"Code\":9,\"e\":\"x3D\"}]");
        EXPECT_NE(emulator.get("/cgi/tbl/PLU").body().find("Стало" + override), std::string::npos);
    }
    EXPECT_EQ(emulator.core().itemCount(), 2u);
}

TEST(TableWrites, PutReplacesTheWholeTable) {
    Emulator emulator;
    emulator.core().fillWithSamples(300);
    // None of the 300 samples may cause a refusal: the new records are judged against the emptied
    // table, not the old one.
    EXPECT_EQ(emulator.post(array({record(7), record(8)}), " PUT").body(), "[]");
    EXPECT_EQ(emulator.core().itemCount(), 2u);

    // Exactly the bytes the delete-all command sends: HTTP/1.0, a form body "[]", the override
    // with its leading blank (two blanks after the colon on the wire).
    Connection connection(emulator.port());
    // Sent raw to keep the header order and the two blanks exactly as written. An empty array as
    // replacement leaves an empty table, which is how the command deletes everything.
    connection.sendRaw(
        "POST /cgi/tbl/PLU HTTP/1.0\r\nConnection: keep-alive\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 2\r\nHost: "
        "127.0.0.1\r\n"
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
        "Accept-Encoding: identity\r\nReferer: http://127.0.0.1/index.html\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\nX-HTTP-Method-Override:  "
        "PUT\r\n\r\n[]");
    const auto answer = connection.receive();
    EXPECT_EQ(answer.result_int(), 200);
    EXPECT_EQ(answer.body(), "[]");
    EXPECT_EQ(emulator.get("/cgi/tbl/PLU").body(), "[]");
}

// The limit applies record by record: with room for three, the first three of the batch are stored
// and only the fourth is refused.
TEST(TableWrites, NewItemsBeyondTheMaximumAreRefusedWithX3E) {
    RegisterOptions options;
    options.maxItems = 3;
    Emulator emulator(options);
    const auto answer = emulator.post(array({record(1), record(2), record(3), record(4)}));
    EXPECT_EQ(answer.body(), "[{\"Code\":4,\"e\":\"x3E\"}]");
    // Updates still go through in a full table.
    EXPECT_EQ(emulator.post(array({record(3, "Новое")}), " PATCH").body(), "[]");
}

// Each request leaves one line with the caller, method, target, override, status and counts.
TEST(TableWrites, LogNamesOverrideStatusAndCounts) {
    Emulator emulator;
    emulator.post(array({record(1), record(1)}));
    emulator.post(array({record(1)}), " PATCH");
    const auto log = emulator.log();
    ASSERT_EQ(log.size(), 2u);
    // A dash stands for a missing override. The repeated code 1 makes it one taken and one
    // refused.
    EXPECT_EQ(log[0], "127.0.0.1 POST /cgi/tbl/PLU - 200 taken=1 refused=1");
    // The override was sent as " PATCH" and is logged without its leading blank.
    EXPECT_EQ(log[1], "127.0.0.1 POST /cgi/tbl/PLU PATCH 200 taken=1 refused=0");
}

}  // namespace
}  // namespace korslenta::emulator::testing
