// A table answer is one whole JSON text or a failure: compressed answers are inflated, answers cut
// short, of a coding we do not know, or not JSON at all fail the read (the table stays) and the
// write (nothing is sent).
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

const std::string kTable =
    R"([{"Code":7,"Name":"Хлеб","Price":1.5,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0},)"
    R"({"Code":3,"Name":"Молоко","Price":2,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0}])";

// windowBits as zlib takes them: 16 + 15 gzip, 15 zlib-wrapped deflate, -15 raw deflate.
std::string compressed(const std::string& data, int windowBits) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, uLong(data.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::string answerWith(const std::string& fields, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + fields +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Case {
    const char* what;
    RecordingPeer::Answer answer;
    int codes;           // -1: the answer fails
    const char* reason;  // the failure's cause starts with this
};

std::vector<Case> cases() {
    const std::string gzip = compressed(kTable, 16 + 15);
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
    };
}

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
    for (const auto write : {&writePluTable, &writeChangedPluTable})
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(write == &writePluTable ? "full write" : "changed only");
            LinkFixture f;
            fillTwoRows(f.table);
            f.peer.scriptAnswers({c.answer});
            f.peer.setRepeatingAnswer({answerWith("", "[]")});
            const WriteOutcome written = write(f.ctx, {});
            EXPECT_EQ(written.tableFetched, c.codes >= 0);
            const auto requests = f.peer.requests();
            if (c.codes >= 0) {
                ASSERT_EQ(requests.size(), 2u);  // the table, then one POST of both new items
                EXPECT_EQ(written.summary, QStringLiteral("завершено"));
            } else {
                EXPECT_EQ(requests.size(), 1u) << "a write went out after an unreadable table";
                EXPECT_TRUE(written.failure.reason.startsWith(QString::fromUtf8(c.reason)));
            }
        }
}
