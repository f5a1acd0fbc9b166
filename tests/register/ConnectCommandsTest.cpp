/*
 * Drives the connect and registration commands against a scripted peer and checks what the user
 * sees: log lines, message boxes, model and serial. A command works on a context of UI, item table
 * and link, and the link holds no client once it is over, even after an exception. Connecting
 * turns a failure into a report and an outcome; registration reports a failed first request, goes
 * on to the list and lets a failure there reach the caller. Reading a state answer is tested
 * apart, on plain strings.
 */
#include <gtest/gtest.h>

#include "register/ConnectCommands.h"
#include "register/StateValues.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

const QString kCheck = QStringLiteral("проверка связи с рро");
const QString kNoLink = QStringLiteral("Нет связи с РРО");
const RecordingUi::Box kFailureBox{QStringLiteral("Нет связи с РРО. Проверте настройки"),
                                   kCaptionError};

TEST(Connect, ShowsModelAndSerial) {
    LinkFixture f;
    // Editing is switched on first so that the check below proves that connecting switches it off.
    f.table.setEditing(true);
    const std::string state = "{\"model\":\"ЕКСЕЛЛІО\",\"serial\":\"ЗН00000001\",\"time\":1}";
    f.peer.script({answer200(QString::fromStdString(state).toUtf8().toStdString())});
    connectRegister(f.ctx);
    EXPECT_FALSE(f.table.editing());
    EXPECT_EQ(f.ui.model, QStringLiteral("ЕКСЕЛЛІО"));
    EXPECT_EQ(f.ui.serial, QStringLiteral("ЗН00000001"));
    // The order is fixed: the check, the request line, then the answer as it came. The outer
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(f.ui.logLines, (QStringList{kCheck, QStringLiteral("Get запрос /cgi/state "),
                                          QString::fromStdString(state)}));
    EXPECT_TRUE(f.ui.boxes.empty());
    EXPECT_EQ(f.link.client(), nullptr);
}

// The failure report says it all: no empty answer is logged after it.
TEST(Connect, FailedRequestEndsWithItsFailureReport) {
    LinkFixture f;
    f.peer.script({"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"});
    connectRegister(f.ctx);
    EXPECT_EQ(f.ui.model, QStringLiteral("Марка"));
    EXPECT_EQ(f.ui.serial, QStringLiteral("ЗН12345678"));
    // steps() leaves out the line with the reason: three entries here against four in logLines,
    // the fourth being that line.
    EXPECT_EQ(f.ui.steps(),
              (QStringList{kCheck, QStringLiteral("Get запрос /cgi/state "), kNoLink}));
    EXPECT_EQ(f.ui.logLines.size(), 4);
    EXPECT_TRUE(f.ui.logLines[3].startsWith(QStringLiteral("причина: ")))
        << f.ui.logLines[3].toStdString();
    EXPECT_EQ(f.ui.boxSteps(), std::vector<RecordingUi::Box>{kFailureBox});
    EXPECT_EQ(f.link.client(), nullptr);
}

TEST(Connect, SilentRegisterTimesOutIntoTheFailureReport) {
    LinkFixture f;
    // No bytes and a connection left open: nothing but the read timeout can end the wait.
    f.peer.scriptAnswers({{"", false, true}});
    connectRegister(f.ctx);
    EXPECT_EQ(f.ui.boxSteps(), std::vector<RecordingUi::Box>{kFailureBox});
}

TEST(Connect, FailureNamesItsCauseInTheOutcomeAndOnALogLine) {
    const std::string challenge =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
        "Content-Length: 0\r\n\r\n";
    struct Case {
        const char* what;
        std::vector<RecordingPeer::Answer> answers;
        FailureCause cause;
        QString reason;
    };
    // The refused row needs four 401s, because the client repeats three times before it reports.
    // With fewer, it would wait for an answer that is not in the script.
    const Case cases[] = {
        {"credentials refused after the repeats",
         {{challenge}, {challenge}, {challenge}, {challenge}},
         FailureCause::AuthenticationFailed,
         "неверный логин или пароль (401)"},
        {"silent register", {{"", false, true}}, FailureCause::TimedOut, "нет ответа за 0,3 с"},
        {"not HTTP",
         {{"SSH-2.0-OpenSSH\r\n\r\n"}},
         FailureCause::MalformedAnswer,
         "ответ РРО не разобран"},
        {"error status",
         {{"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"}},
         FailureCause::HttpStatus,
         "РРО ответил кодом 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture f;
        f.peer.scriptAnswers(c.answers);
        const ConnectOutcome outcome = connectRegister(f.ctx);
        EXPECT_FALSE(outcome.answered);
        // The cause is for code to branch on, the reason for people to read. The log must show the
        // very same reason that the outcome carries.
        EXPECT_EQ(outcome.failure.cause, c.cause);
        EXPECT_EQ(outcome.failure.reason, c.reason);
        EXPECT_TRUE(f.ui.logLines.contains(QStringLiteral("причина: ") + c.reason));
        EXPECT_FALSE(f.ui.logLines.join(u' ').contains(QStringLiteral("OjA")));  // no password
    }

    // Nothing listening: the port of a peer that is gone.
    QString address;
    {
        // The peer lives only in this block. Its port was free to listen on a moment ago and is
        // closed now, so a connection there is refused at once instead of timing out.
        RecordingPeer gone;
        address = QString::fromStdString(gone.address());
    }
    // Built by hand, because the address has to be that of the peer that is gone and not of one
    // the fixture keeps running.
    RecordingUi ui{address};
    RegisterLink link{quickSettings()};
    ItemTable table;
    CommandContext ctx{ui, table, link};
    const ConnectOutcome refused = connectRegister(ctx);
    EXPECT_EQ(refused.failure.cause, FailureCause::NoConnection);
    EXPECT_EQ(refused.failure.reason, QStringLiteral("соединение отклонено"));
}

// Members are found by name at any depth and in any order, and are listed in the order they stand
// in the text.
TEST(StateValues, ReadByNameWhereverTheyStand) {
    struct Case {
        const char* what;
        QString answer;
        QStringList models;
        QStringList serials;
    };
    // Text that is not valid JSON gives two empty lists, even where a model can be read before the
    // error. 00012 is no JSON number, so that row is empty as well. A valid number keeps its
    // spelling: 12.50 does not become 12.5.
    const Case cases[] = {
        {"both followed by commas", R"({"model":"M1","serial":"S1","x":0})", {"M1"}, {"S1"}},
        {"serial last", R"({"model":"X","serial":"AB12345678"})", {"X"}, {"AB12345678"}},
        {"indented, serial first",
         "{\n  \"serial\": \"S1\",\n  \"model\": \"M\"\n}",
         {"M"},
         {"S1"}},
        {"escapes decoded",
         R"({"model":"\u041a\u0430\u0441\u0441\u0430 \"1\"","serial":"S"})",
         {"Касса \"1\""},
         {"S"}},
        {"two models, the second shown", R"({"model":"A","x":{"model":"B"}})", {"A", "B"}, {}},
        {"empty model", R"({"model":"","serial":"S"})", {""}, {"S"}},
        {"leading zeros are no JSON", R"({"serial":00012})", {}, {}},
        {"a number kept as written", R"({"serial":12.50})", {}, {"12.50"}},
        {"no members", R"({"x":1})", {}, {}},
        {"no JSON names nothing", R"({"model":"M","serial":"S",)", {}, {}},
    };
    for (const Case& c : cases) {
        const StateValues state = readStateAnswer(c.answer);
        EXPECT_EQ(state.models, c.models) << c.what;
        EXPECT_EQ(state.serials, c.serials) << c.what;
    }
}

TEST(Registration, EntersThisPcAndShowsTheList) {
    // Both commands run the same course and differ only in the first path, so the expected log and
    // requests are built from it.
    for (const char* path : {"/cgi/proc/register", "/cgi/proc/register?clear"}) {
        LinkFixture f;
        // The first answer, "done", appears in neither the log nor a box; only the list that
        // follows is shown.
        f.peer.script({answer200("done"), answer200("[\"192.168.0.10\"]")});
        if (QByteArray(path).endsWith("clear"))
            unregisterThisPc(f.ctx);
        else
            registerThisPc(f.ctx);
        const QString list = QStringLiteral("[\"192.168.0.10\"]");
        // The check is logged twice before the first request and once more before the list.
        EXPECT_EQ(f.ui.logLines,
                  (QStringList{kCheck, kCheck, QStringLiteral("Get запрос %1 ").arg(path), kCheck,
                               QStringLiteral("Get запрос /cgi/tbl/whiteIP "), list}))
            << path;
        EXPECT_EQ(f.ui.boxes, (std::vector<RecordingUi::Box>{{list, kCaptionProgram}}));
        const auto requests = f.peer.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].head.rfind(std::string("GET ") + path + " HTTP/1.1\r\n", 0), 0u);
        EXPECT_EQ(requests[1].head.rfind("GET /cgi/tbl/whiteIP HTTP/1.1\r\n", 0), 0u);
        EXPECT_EQ(requests[1].connection, 1);  // a fresh client
        EXPECT_EQ(f.link.client(), nullptr);
    }
}

TEST(Registration, FailedFirstRequestGoesOnFailedListPropagates) {
    LinkFixture f;
    // Both requests fail, but differently: the 500 is reported and the command goes on, the 403
    // comes out as an exception.
    f.peer.script({"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n",
                   "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"});
    try {
        registerThisPc(f.ctx);
        // Reached only if no exception came; without it a swallowed failure would pass the test
        // unnoticed.
        ADD_FAILURE() << "the list failure was swallowed";
    } catch (const HttpError& e) {
        EXPECT_STREQ(e.what(), "HTTP/1.1 403 Forbidden");
    }
    // kNoLink stands once, after the first request. Nothing follows the second request line, since
    // its failure is left to the caller to report.
    EXPECT_EQ(f.ui.steps(),
              (QStringList{kCheck, kCheck, QStringLiteral("Get запрос /cgi/proc/register "),
                           kNoLink, kCheck, QStringLiteral("Get запрос /cgi/tbl/whiteIP ")}));
    EXPECT_EQ(f.ui.boxSteps(), std::vector<RecordingUi::Box>{kFailureBox});
    // The client has to be released on the way out of the exception too, or the next command would
    // find a stale one.
    EXPECT_EQ(f.link.client(), nullptr);
}

TEST(Registration, EmptyListShowsEmptyBox) {
    LinkFixture f;
    // A 204 has no body, and the command treats it like an empty list: an empty log line and an
    // empty box still appear.
    f.peer.script({answer200(""), "HTTP/1.1 204 No Content\r\n\r\n"});
    registerThisPc(f.ctx);
    EXPECT_EQ(f.ui.logLines.last(), QString());
    EXPECT_EQ(f.ui.boxes, (std::vector<RecordingUi::Box>{{QString(), kCaptionProgram}}));
}

}  // namespace
