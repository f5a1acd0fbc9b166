// What a write makes of the register's answers to its adds: an empty body is acceptance, a JSON
// body names its refusals by member name whatever its layout, and a body that is no JSON is no
// success: the batch's rows are read back from the register and compared with what was sent.
#include <gtest/gtest.h>

#include <QFile>

#include <string>

#include "register/plu/WriteAnswer.h"
#include "register/plu/WritePluTable.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

std::string fixture(const char* name) {
    QFile file(QStringLiteral(KORSLENTA_PLU_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

// Rows 1 and 2 as the register holds them once written.
const std::string kBothHeld =
    R"([{"Code":101,"Name":"Свой 1","Price":1,"Dep":1,"Grp":1,"Tax":1,"Qty":1,"Flg":1},)"
    R"({"Code":102,"Name":"Свой 2","Price":1,"Dep":1,"Grp":1,"Tax":1,"Qty":1,"Flg":1}])";

}  // namespace

TEST(WriteAnswer, EachKindOfAnswerEndsInItsOwnSummary) {
    const struct {
        const char* what;
        std::string answer;
        std::string readBack;  // the table the register gives afterwards; empty: not asked
        const char* summary;
        int mismatched;
    } cases[] = {
        {"an empty 200", answer200(""), "", "завершено", 0},
        {"a 204", "HTTP/1.1 204 No Content\r\n\r\n", "", "завершено", 0},
        {"a refusal written with blanks", answer200(R"({"Code": 101, "e": "x3C"})"), "",
         " Ошибка в коде 101 Товар уже существует", 0},
        {"refusals from json.dumps, indent=2", answer200(fixture("refusals_dumps_indent2.json")),
         "", " Ошибка в коде 1 Товар уже существует Ошибка в коде 2 Неверный параметр", 0},
        {"an HTML page, the rows stored", answer200("<html><body>OK</body></html>", "text/html"),
         kBothHeld,
         "ответ РРО не разобран (пакетов: 1); РРО хранит все 2 строк этих пакетов как отправлено",
         0},
        {"an HTML page, nothing stored", answer200("<html><body>OK</body></html>", "text/html"),
         "[]",
         "ответ РРО не разобран (пакетов: 1); РРО хранит не так, как отправлено, строк: 2 из 2 "
         "(1, 2)",
         2},
        {"a refusal cut to its first byte",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n" +
             std::string(R"([{"Code":101,"e":"x3C"}])"),
         "[]",
         "ответ РРО не разобран (пакетов: 1); РРО хранит не так, как отправлено, строк: 2 из 2 "
         "(1, 2)",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture f;
        appendHeaders(f.table);
        for (int row = 1; row <= 2; ++row) {
            f.table.setText(0, row, QString::number(100 + row));
            f.table.setText(1, row, QStringLiteral("Свой %1").arg(row));
            for (int col = 2; col < 8; ++col) f.table.setText(col, row, QStringLiteral("1"));
        }
        std::vector<std::string> answers{answer200("[]"), c.answer};
        if (!c.readBack.empty()) answers.push_back(answer200(c.readBack));
        f.peer.script(answers);
        const WriteOutcome written = writePluTable(f.ctx);
        EXPECT_EQ(f.peer.requests().size(), answers.size());
        EXPECT_EQ(written.summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(written.unreadMismatched, c.mismatched);
        EXPECT_EQ(written.batchesUnread, c.readBack.empty() ? 0 : 1);
        EXPECT_EQ(f.ui.logLines.last(), written.summary);
    }
}

// An answer that is one number is JSON like any other: read, naming no refusal, however the number
// is written, as long as a double holds it.
TEST(WriteAnswer, ABareNumberIsReadWhenADoubleHoldsIt) {
    const struct {
        const char16_t* body;
        bool read;
    } cases[] = {
        {u"0", true},      {u" -1.5e3 ", true}, {u"0e-5777777777777777777777", true},
        {u"1E400", false}, {u"01", false},
    };
    for (const auto& c : cases) {
        const WriteAnswerReading reading = readWriteAnswer(QStringView(c.body));
        EXPECT_EQ(reading.read, c.read) << QString::fromUtf16(c.body).toStdString();
        EXPECT_TRUE(reading.refusals.isEmpty());
    }
}
