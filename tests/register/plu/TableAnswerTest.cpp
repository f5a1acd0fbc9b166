// A table answer is a JSON array of records or a failure: compressed answers are inflated; any
// layout of the same records reads the same cells; answers cut short, of a coding we do not know,
// not JSON at all, or JSON that is no table fail the read (the table stays) and the write
// (nothing is sent).
#include <gtest/gtest.h>

#include <zlib.h>

#include <QFile>

#include <optional>
#include <string>

#include "register/JsonReading.h"
#include "register/plu/PluTableAnswer.h"
#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

// The records arrive with code 7 before code 3, yet the read test below expects 3 in row 1. The
// fixture therefore also checks that rows are ordered by code, not by arrival.
const std::string kTable =
    R"([{"Code":7,"Name":"Хлеб","Price":1.5,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0},)"
    R"({"Code":3,"Name":"Молоко","Price":2,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0}])";

// windowBits as zlib takes them: 16 + 15 gzip, 15 zlib-wrapped deflate, -15 raw deflate.
std::string compressed(const std::string& data, int windowBits) {
    // Zeroing the stream leaves zalloc, zfree and opaque null, which deflateInit2 takes as a
    // request for zlib's own allocator.
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs an initialised stream, because the bound depends on its settings. With
    // that much room, one deflate call with Z_FINISH completes the stream and no output loop is
    // needed.
    std::string out(deflateBound(&s, uLong(data.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    // Without this cut the zero padding would go out as part of the body and be counted in
    // Content-Length.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The caller passes either an empty string or whole header lines, each with its own CRLF, since
// fields are pasted straight before Content-Length. The length counts the bytes sent, so for a
// compressed body it is the packed size.
std::string answerWith(const std::string& fields, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + fields +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One scripted answer with the outcome expected of it, shared by the read test and the write test.
// Zero codes is a success, a valid empty table, so failure needs the separate value -1.
struct Case {
    const char* what;
    RecordingPeer::Answer answer;
    int codes;           // -1: the answer fails
    const char* reason;  // the failure's cause starts with this
};

std::vector<Case> cases() {
    const std::string gzip = compressed(kTable, 16 + 15);
    // The damaged bodies fail at different stages. A promised length of 900 exceeds what is sent,
    // so the transfer itself breaks off. With half the real length the transfer succeeds, but the
    // JSON stops in the middle. The HTTP/1.0 answer states no length, so its cut shows only as
    // JSON without an end.
    return {
        {"plain", {answerWith("", kTable)}, 2, ""},
        {"gzip", {answerWith("Content-Encoding: gzip\r\n", gzip)}, 2, ""},
        {"deflate", {answerWith("Content-Encoding: deflate\r\n", compressed(kTable, 15))}, 2, ""},
        {"raw deflate",
         {answerWith("Content-Encoding: deflate\r\n", compressed(kTable, -15))},
         2,
         ""},
        {"empty table", {answerWith("", "[]")}, 0, ""},
        {"unknown coding",
         {answerWith("Content-Encoding: br\r\n", kTable)},
         -1,
         "ответ РРО не разобран: неизвестное сжатие br"},
        {"damaged gzip",
         {answerWith("Content-Encoding: gzip\r\n", gzip.substr(0, 30))},
         -1,
         "ответ РРО не разобран"},
        {"body shorter than its length",
         {"HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n" + kTable, true},
         -1,
         "соединение прервано"},
        {"length half the body",
         {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kTable.size() / 2) + "\r\n\r\n" +
          kTable},
         -1,
         "ответ РРО не разобран"},
        {"cut off before the close",
         {"HTTP/1.0 200 OK\r\n\r\n" + kTable.substr(0, kTable.size() - 20), true},
         -1,
         "ответ РРО не разобран"},
        {"not JSON",
         {answerWith("", "<html><body>Login</body></html>")},
         -1,
         "ответ РРО не разобран"},
        {"two JSON texts", {answerWith("", kTable + kTable)}, -1, "ответ РРО не разобран"},
        {"an object",
         {answerWith("", R"({"error":"table busy"})")},
         -1,
         "ответ РРО не разобран: не массив записей, а объект"},
        {"an array of arrays",
         {answerWith("", "[[7,\"Хлеб\",1.5,1,1,1,0,0]]")},
         -1,
         "ответ РРО не разобран: запись 1: не объект, а массив"},
        {"a record without Qty",
         {answerWith("", R"([{"Code":7,"Name":"a","Price":1,"Dep":1,"Grp":1,"Tax":1,"Flg":0}])")},
         -1,
         "ответ РРО не разобран: запись 1: нет поля Qty"},
    };
}

// Codes 101 and 102 do not occur in kTable. After a failed read they show that the old rows are
// still there, and for a write both count as new items.
void fillTwoRows(ItemTable& table) {
    appendHeaders(table);
    for (int row = 1; row <= 2; ++row) {
        table.setText(0, row, QString::number(100 + row));
        table.setText(1, row, QStringLiteral("Свой %1").arg(row));
        for (int col = 2; col < 8; ++col) table.setText(col, row, QStringLiteral("1"));
    }
}

}  // namespace

TEST(TableAnswer, ReadTakesOnlyAWholeJsonTable) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        LinkFixture f;
        fillTwoRows(f.table);
        f.peer.scriptAnswers({c.answer});
        const ReadOutcome read = readPluTable(f.ctx);
        EXPECT_EQ(read.answered, c.codes >= 0);
        if (c.codes >= 0) {
            EXPECT_EQ(read.codes, c.codes);
            // A successful read of an empty table must clear the old 101 from the cell. The null
            // QString compares equal to an empty text.
            EXPECT_EQ(f.table.text(0, 1), c.codes > 0 ? QStringLiteral("3") : QString());
            EXPECT_EQ(f.ui.boxes.size(), 1u);  // "завершено" alone
        } else {
            EXPECT_TRUE(read.failure.reason.startsWith(QString::fromUtf8(c.reason)))
                << read.failure.reason.toStdString();
            EXPECT_EQ(f.table.text(0, 1), QStringLiteral("101"));  // the table as it was
            EXPECT_EQ(f.table.text(1, 2), QStringLiteral("Свой 2"));
        }
    }
}

// Both writes walk the answer while its check runs; what they made of a bad one is dropped.
TEST(TableAnswer, WriteSendsNothingAfterATableItCannotRead) {
    // Both commands have the same signature, so one loop can run each case through either of them,
    // and comparing the pointer tells the trace which one is running.
    for (const auto write : {&writePluTable, &writeChangedPluTable})
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(write == &writePluTable ? "full write" : "changed only");
            LinkFixture f;
            fillTwoRows(f.table);
            f.peer.scriptAnswers({c.answer});
            // Only the table is scripted, so this answers the POST that follows it. An empty array
            // names no refusals, which lets the write end in "завершено".
            f.peer.setRepeatingAnswer({answerWith("", "[]")});
            const WriteOutcome written = write(f.ctx, {});
            EXPECT_EQ(written.tableFetched, c.codes >= 0);
            const auto requests = f.peer.requests();
            if (c.codes >= 0) {
                // Codes 7 and 3, held by the register but absent from the local table, cause no
                // request of their own, so the count is the same for kTable and for an empty
                // table.
                ASSERT_EQ(requests.size(), 2u);  // the table, then one POST of both new items
                EXPECT_EQ(written.summary, QStringLiteral("завершено"));
            } else {
                EXPECT_EQ(requests.size(), 1u) << "a write went out after an unreadable table";
                EXPECT_TRUE(written.failure.reason.startsWith(QString::fromUtf8(c.reason)));
            }
        }
}

namespace {

// EXPECT is used because ASSERT needs a function returning void. A file that does not open records
// a failure, and the test goes on with an empty string.
std::string fixture(const char* name) {
    QFile file(QStringLiteral(KORSLENTA_PLU_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

}  // namespace

// The same two records in every layout a JSON writer may choose read the same cells: numbers as
// the register wrote them, names decoded.
TEST(TableAnswer, EveryLayoutReadsTheSameCells) {
    const QStringList first{"7", "Хлеб \"Бородинский\"", "45.5", "1", "2", "1", "0.25", "0"};
    const QStringList second{"12", "C:\\путь 😀", "100", "2", "1", "2", "3", "1"};
    const std::string compact =
        R"([{"Code":7,"Name":"Хлеб \"Бородинский\"","Price":45.5,"Dep":1,"Grp":2,"Tax":1,)"
        R"("Qty":0.25,"Flg":0},{"Code":12,"Name":"C:\\путь 😀","Price":100,"Dep":2,"Grp":1,)"
        R"("Tax":2,"Qty":3,"Flg":1}])";
    const std::string shuffled =
        "\r\n[ {\"Flg\" :0 ,\"Qty\":\"0.25\",\"Tax\":1,\"Grp\":\t2,\"Dep\":1,\"Price\":45.5,"
        "\"x\":[{\"Code\":1}],\"Name\":\"\\u0425\\u043b\\u0435\\u0431 \\\"Бородинский\\\"\","
        "\"\\u0043ode\":7},\n{\"Code\":\"12\",\"Name\":\"C:\\\\путь \\ud83d\\ude00\",\"Price\":100,"
        "\"Dep\":2,\"Grp\":1,\"Tax\":2,\"Qty\":3,\"Flg\":1} ]\n";
    const struct {
        const char* what;
        std::string body;
    } layouts[] = {
        {"compact, as the register writes it", compact},
        {"json.dumps", fixture("table_dumps.json")},
        {"json.dumps, indent=2", fixture("table_dumps_indent2.json")},
        {"other order, blanks, escaped key, numbers as strings, extra members", shuffled},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        LinkFixture f;
        appendHeaders(f.table);
        f.peer.scriptAnswers({{answerWith("", layout.body)}});
        const ReadOutcome read = readPluTable(f.ctx);
        ASSERT_TRUE(read.answered) << read.failure.reason.toStdString();
        EXPECT_EQ(read.codes, 2);
        // Row 0 holds the headers, so code 7 is expected in row 1 and code 12 in row 2.
        for (int col = 0; col < 8; ++col) {
            EXPECT_EQ(f.table.text(col, 1), first[col]) << col;
            EXPECT_EQ(f.table.text(col, 2), second[col]) << col;
        }
        // The log shows the answer as it came.
        EXPECT_TRUE(f.ui.logLines.contains(QString::fromStdString(layout.body)));
    }
}

// What is no table names the first record and member at fault.
TEST(TableAnswer, FaultNamesTheFirstRecordAndMember) {
    // Placed ahead of the faulty record, it makes the expected number 2, which shows that records
    // are counted from 1 and that a good one does not hide a later fault. Chopping 5 characters
    // from it ends the text inside the key Flg.
    const QString good =
        R"({"Code":1,"Name":"a","Price":1,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0})";
    const struct {
        QString body;
        QString fault;
    } cases[] = {
        {"[" + good + "," +
             R"({"Code":2,"Name":"b","Price":"12 руб","Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0})" +
             "]",
         "запись 2: поле Price не число: «12 руб»"},
        {"[" + good + "," +
             R"({"Code":2,"Name":5,"Price":1,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0})" + "]",
         "запись 2: поле Name не строка, а число"},
        {"[" + good + "," +
             R"({"Code":null,"Name":"b","Price":1,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0})" + "]",
         "запись 2: поле Code не число, а null"},
        {"[" + good + ",7]", "запись 2: не объект, а число"},
        {"[" + good + "," + good.chopped(5), "не JSON"},
        {"[" + good + "," + good + "]]", "не JSON"},
        {R"("PLU")", "не массив записей, а строка"},
        {"<html><body>Login</body></html>", "не JSON"},
        {"", "не JSON"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readPluTableAnswer(c.body).fault, c.fault) << c.body.toStdString();
    // Numbers JSON allows that a double holds, however they are written, keep their text.
    const PluTableReading odd = readPluTableAnswer(
        uR"([{"Code":1,"Name":"a","Price":0e-5777777777777777777777,"Dep":1,"Grp":1,"Tax":1,)"
        uR"("Qty":1E400,"Flg":0}])");
    EXPECT_EQ(odd.fault, QStringLiteral("запись 1: не JSON"));  // 1E400 is beyond a double
    // The same record with Qty back to 0, so the odd Price is the only unusual number left. Its
    // value is zero whatever the exponent, so a double holds it.
    const PluTableReading zero = readPluTableAnswer(
        uR"([{"Code":1,"Name":"a","Price":0e-5777777777777777777777,"Dep":1,"Grp":1,"Tax":1,)"
        uR"("Qty":0,"Flg":0}])");
    ASSERT_TRUE(zero.read()) << zero.fault.toStdString();
    EXPECT_EQ(zero.columns[kPriceColumn].value(0), QStringLiteral("0e-5777777777777777777777"));
    // An array without records is a table that was read, unlike the empty text above, which is not
    // JSON.
    EXPECT_TRUE(readPluTableAnswer(u"[]").read());
    EXPECT_TRUE(readPluTableAnswer(u" [ ] ").read());
}

// The reader takes a usual answer's bytes as they are and reads the others from their text: both
// ways give what the answer's text gives, under every charset rule (the join that a charset of
// UTF-8 still meets, bytes that are no UTF-8, a byte order mark).
TEST(TableAnswer, AnswerBytesReadAsTheirText) {
    const std::string record =
        R"({"Code":1,"Name":"NAME","Price":1,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0})";
    // The name is spliced in as raw bytes, so a case can use bytes that are not UTF-8. The search
    // is case-sensitive and passes over the key "Name"; 4 is the length of the placeholder.
    const auto table = [&](const std::string& name) {
        std::string body = "[" + record + "]";
        body.replace(body.find("NAME"), 4, name);
        return QByteArray::fromStdString(body);
    };
    // An absent contentType means no media type at all. The four \x bytes are not valid UTF-8:
    // 0xD5 opens a two-byte sequence that 0xEB cannot continue. Where ISO-8859-1 is named over
    // UTF-8 bytes, the name need not come out as "Хлеб"; the two readings only have to agree.
    const struct {
        const char* what;
        std::optional<std::string> contentType;
        QByteArray body;
    } cases[] = {
        {"UTF-8, no charset", "application/json", table("Хлеб №1 😀")},
        {"UTF-8, no media type", std::nullopt, table("Хлеб")},
        {"charset UTF-8, Cyrillic", "application/json; charset=utf-8", table("Хлеб")},
        {"charset UTF-8, two Latin-1 letters the join takes for a pair",
         "application/json; charset=UTF-8", table("«»")},
        {"a Windows-1251 byte, no charset", "application/json", table("\xD5\xEB\xE5\xE1")},
        {"Windows-1251 named", "text/plain; charset=windows-1251", table("\xD5\xEB\xE5\xE1")},
        {"ISO-8859-1 named", "text/plain; charset=ISO-8859-1", table("Хлеб")},
        {"a byte order mark", "application/json", "\xEF\xBB\xBF" + table("Хлеб")},
        {"no JSON", "application/json", "<html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AnswerBody answer(c.contentType, c.body);
        // The reading from decoded text serves as the expected result, so no case spells out its
        // cells. Faults are compared too, which covers the body that is not JSON.
        const PluTableReading fromText = readPluTableAnswer(answer.text());
        const PluTableReading fromAnswer = readPluTableAnswer(json::Utf8Text::of(answer));
        EXPECT_EQ(fromAnswer.fault, fromText.fault);
        for (int col = 0; col < kColumnCount; ++col)
            EXPECT_EQ(fromAnswer.columns[std::size_t(col)], fromText.columns[std::size_t(col)]);
    }
}
