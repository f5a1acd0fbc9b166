// Every register command against every fault of the wire, as one table of cases.
#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "register/ConnectCommands.h"
#include "register/plu/DeleteAllPlu.h"
#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "tests/reliability/FaultPeer.h"
#include "tests/reliability/TableSnapshot.h"
#include "tests/support/LinkFixture.h"

using namespace korslenta;
using namespace korslenta::testing;
using Box = RecordingUi::Box;
using Reply = FaultPeer::Reply;
using Kind = FaultPeer::Reply::Kind;

namespace {

constexpr int kWriteRows = 150;  // two batches: rows 1..100 and 101..150
// One item whose code 99999 is none of the rows the test table writes, so the write finds nothing
// to update and each of its batches goes out as a single array of adds.
const std::string kTableBody =
    R"([{"Code":99999,"Name":"Bread","Price":1.5,"Dep":1,"Grp":1,"Tax":1,"Qty":0,"Flg":0}])";
const QString kFailureLog = QStringLiteral("Нет связи с РРО");
const Box kFailureBox{QStringLiteral("Нет связи с РРО. Проверте настройки"),
                      QStringLiteral("Ошибка")};
const Box kDoneBox{QStringLiteral("завершено"), QStringLiteral("Корс-Лента")};
constexpr std::uint64_t kHugeBody =
    80ull * 1024 * 1024;  // beyond any register's table, beyond the bound

// What a healthy register answers: its table to a GET, an empty list of refusals to a write.
Reply healthy(const std::string& head) {
    // rfind with position 0 matches only at the start of the request head, so this is a prefix
    // test. Any GET gets the table, even /cgi/state or /cgi/tbl/whiteIP, which is why the connect
    // and registration expectations look for kTableBody in the log.
    const std::string body = head.rfind("GET", 0) == 0 ? kTableBody : "[]";
    return {Kind::bytes, answer200(body)};
}

// ---- faults ---------------------------------------------------------------------------------

// What a failed request got back: an HTTP answer of some kind, no connection, or nothing after the
// request went out (then an add may have been carried out).
enum class Answer { some, refused, lost };

// One row of the fault table. The peer asks `fails` for each request it receives and answers with
// `failure` when it says yes; the test asks the same `fails` beforehand to work out what the
// command should report.
struct Fault {
    const char* name;
    // No peer is created, so `failure` is not called and may be null.
    bool nothingListening = false;
    // Single-request commands run twice, so that "after the first request" can happen.
    bool runSingleRequestCommandsTwice = false;
    // `request` counts from 0 and keeps counting over repeated runs. The result must depend on the
    // arguments alone, because the peer and the expectation evaluate it separately and have to
    // agree.
    std::function<bool(int request, bool write)> fails;
    std::function<Reply(const std::string& head)> failure;
    // Raises the time slack from 2 to 10 seconds and turns on the check of peak memory.
    bool huge = false;
    // Only the write's expectation looks at this: it decides whether an add is logged as possibly
    // carried out and whether the register counts as silent.
    Answer answer = Answer::some;
};

bool always(int, bool) {
    return true;
}

// The empty body is declared with Content-Length 0, so the client has the whole answer at once and
// does not wait for more.
std::string status401(const std::string& challenge) {
    return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + challenge +
           "\r\nContent-Length: 0\r\n\r\n";
}

// The entries are positional, so the order of the fields in Fault matters; an entry that stops
// early gets huge = false and Answer::some. Cases store indexes into this vector, which is built
// once and then stays unchanged.
const std::vector<Fault>& faults() {
    static const std::vector<Fault> all = {
        {"NothingListening", true, false, always, nullptr, false, Answer::refused},
        {"RefusedAfterFirstRequest", false, true, [](int i, bool) { return i >= 1; },
         [](const std::string&) { return Reply{}; }, false, Answer::refused},
        {"AcceptedNeverAnswered", false, false, always,
         [](const std::string&) {
             return Reply{Kind::never, {}};
         },
         false, Answer::lost},
        {"ResetInTheMiddleOfTheBody", false, false, always,
         [](const std::string&) {
             // 1000 bytes are promised and 14 arrive before the reset, so the status 200 alone
             // must not make the request a success.
             return Reply{Kind::resetAfter,
                          "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n[{\"Code\":1,\"Na"};
         },
         false, Answer::lost},
        {"ClosedInTheMiddleOfAChunkedBody", false, false, always,
         [](const std::string&) {
             // The chunk size is hexadecimal: 40 announces 64 bytes, of which 10 come before the
             // connection closes. Neither the chunk nor the closing zero-length chunk is complete.
             return Reply{
                 Kind::closeAfter,
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n[{\"Code\":1"};
         },
         false, Answer::lost},
        {"Unauthorized401ForEver", false, false, always,
         [](const std::string&) {
             // The same challenge comes back even to a request that carries a digest answer, so
             // the client has to give up rather than go on answering it.
             return Reply{Kind::bytes,
                          status401("Digest realm=\"register\", nonce=\"abc\", qop=\"auth\"")};
         }},
        {"DigestWithUnsupportedAlgorithm", false, false, always,
         [](const std::string&) {
             return Reply{
                 Kind::bytes,
                 status401("Digest realm=\"register\", nonce=\"abc\", algorithm=SHA-512-256, "
                           "qop=\"auth\"")};
         }},
        // A write loses its first batch; the other commands lose every request.
        {"Status500OnOneWriteBatch", false, false,
         [](int i, bool write) { return !write || i == 1; },
         [](const std::string&) {
             // For a write, request 0 (the table's read) is healthy, request 1 (rows 1..100) gets
             // this answer and request 2 (rows 101..150) is healthy again. The expected summary is
             // therefore "записано пакетов 1 из 2", without the words about a silent register.
             return Reply{Kind::bytes,
                          "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"};
         }},
        {"HugeChunkedBody", false, false, always,
         [](const std::string&) {
             // No total size is announced, so the client can notice the excess only by counting
             // while it decodes the chunks.
             return Reply{Kind::stream, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                          kHugeBody, true};
         },
         true},
        {"HugeBodyUntilClose", false, false, always,
         [](const std::string&) {
             // With neither a length nor chunks, the body ends where the connection does; again
             // only counting the received bytes can stop it.
             return Reply{Kind::stream, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", kHugeBody,
                          false};
         },
         true},
        {"HugeDeclaredLength", false, false, always,
         [](const std::string&) {
             // Here the header alone already tells that the body is beyond the bound.
             return Reply{
                 Kind::stream,
                 "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHugeBody) + "\r\n\r\n",
                 kHugeBody, false};
         },
         true},
        {"MalformedStatusLine", false, false, always,
         [](const std::string&) {
             // Length and body are in order, so the "2x0" in the status line is the only reason
             // for this request to fail.
             return Reply{Kind::bytes, "HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\n[]"};
         }},
        {"StatusLineOfGarbage", false, false, always,
         [](const std::string&) {
             return Reply{Kind::closeAfter, "\x01\x02garbage\xff\r\n\r\n"};
         }},
        {"HeaderWithoutColon", false, false, always,
         [](const std::string&) {
             return Reply{Kind::bytes, "HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\n[]"};
         }},
        {"ContentLengthNotANumber", false, false, always,
         [](const std::string&) {
             // A parser that stops at the first character that is not a digit would read 2, find
             // the two bytes "[]" and take the answer as good.
             return Reply{Kind::bytes, "HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\n[]"};
         }},
        {"HeaderLineOverMaxLength", false, false, always,
         [](const std::string&) {
             // The padded line is 20007 characters long without its line end; everything else in
             // the answer is valid, so only the length of the line can make it fail.
             return Reply{Kind::bytes, "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(20000, 'a') +
                                           "\r\nContent-Length: 2\r\n\r\n[]"};
         }},
    };
    return all;
}

// ---- commands -------------------------------------------------------------------------------

// What one run of a command should show, given which of its requests failed.
struct Expected {
    // Each step must equal a whole log line, trailing spaces included.
    QStringList logSteps;  // in this order; other lines (answers, digest notes) may stand between
    std::vector<Box> boxes;
    bool escapes = false;       // an HttpError leaves the command
    bool tableChanges = false;  // the command may replace the table's items
};

struct Command {
    const char* name;
    // Also the length of the `failed` list given to `expect`, which indexes it without a check,
    // and the amount by which the test moves its request count on after a run.
    int requests;  // the most requests one run sends
    bool write;
    std::function<void(CommandContext&)> run;
    // `failed[i]` tells whether the i-th request of this run fails. The function works the outcome
    // out from that alone, before the command runs.
    std::function<Expected(const std::vector<bool>& failed, Answer answer)> expect;
};

QStringList connectLog(bool failed) {
    QStringList steps{"проверка связи с рро", "Get запрос /cgi/state "};
    steps << (failed ? kFailureLog : QString::fromStdString(kTableBody));
    return steps;
}

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"Connect", 1, false, connectRegister,
         [](const std::vector<bool>& f, Answer) {
             Expected e{connectLog(f[0]), {}};
             if (f[0]) e.boxes = {kFailureBox};
             return e;
         }},
        {"Registration", 2, false, registerThisPc,
         [](const std::vector<bool>& f, Answer) {
             Expected e;
             e.logSteps = {"проверка связи с рро", "проверка связи с рро",
                           "Get запрос /cgi/proc/register "};
             // The comma joins both actions under the one `if`. A failed first request is reported
             // but does not end the command: the steps of the second request are expected either
             // way.
             if (f[0]) e.logSteps << kFailureLog, e.boxes.push_back(kFailureBox);
             e.logSteps << "проверка связи с рро"
                        << "Get запрос /cgi/tbl/whiteIP ";
             // A failure of the second request is not reported by the command but leaves it as an
             // HttpError, so no failure line or box is expected for it.
             e.escapes = f[1];
             if (!f[1]) {
                 e.logSteps << QString::fromStdString(kTableBody);
                 e.boxes.push_back(
                     {QString::fromStdString(kTableBody), QStringLiteral("Корс-Лента")});
             }
             return e;
         }},
        {"Read", 1, false, [](CommandContext& ctx) { readPluTable(ctx); },
         [](const std::vector<bool>& f, Answer) {
             Expected e;
             e.logSteps = {"проверка связи с рро", "чтение кодов из РРО",
                           "Get запрос /cgi/tbl/PLU"};
             // A failed read ends with its failure report: no answer logged, no "завершено".
             e.tableChanges = !f[0];
             if (f[0]) {
                 e.logSteps << kFailureLog, e.boxes.push_back(kFailureBox);
                 return e;
             }
             e.logSteps << "ответ РРО:" << QString::fromStdString(kTableBody);
             e.boxes.push_back(kDoneBox);
             return e;
         }},
        {"Write", 3, true, [](CommandContext& ctx) { writePluTable(ctx); },
         [](const std::vector<bool>& f, Answer answer) {
             Expected e;
             e.logSteps = {"запись кодов РРО", "проверка связи с рро", "чтение кодов из РРО",
                           "Get запрос /cgi/tbl/PLU"};
             if (f[0]) {
                 // Without the register's codes nothing is sent and no summary is shown.
                 e.logSteps << kFailureLog << QStringLiteral("\"")
                            << QStringLiteral("запись не выполнена: коды РРО не прочитаны");
                 e.boxes.push_back(kFailureBox);
                 return e;
             }
             // The code comes from kTableBody: the register's codes are logged once they have been
             // read.
             e.logSteps << QStringLiteral("\"99999\",\"");
             int written = 0;
             // f[0] was the table's read, so the batch number is also the index of its request:
             // f[1] for rows 1..100, f[2] for rows 101..150.
             for (int batch = 1; batch <= 2; ++batch) {
                 e.logSteps << "проверка связи с рро";
                 if (f[std::size_t(batch)]) {
                     e.logSteps << kFailureLog;
                     if (answer == Answer::lost) e.logSteps << kAddAnswerLost;
                     e.boxes.push_back(kFailureBox);
                 } else {
                     ++written;
                     // The number is the last row reached, not the rows of this batch: 100, then
                     // 150. The second batch logs 150 even when the first one failed.
                     e.logSteps << QStringLiteral("загрузка %1").arg(batch == 1 ? 100 : kWriteRows)
                                << "ответ РРО:"
                                << "[]";
                 }
             }
             // The summary says "завершено" only when every batch arrived; two batches in a row
             // without any answer stop the write.
             QString summary = QStringLiteral("записано пакетов %1 из 2").arg(written);
             if (written == 2) summary = QStringLiteral("завершено");
             // With RefusedAfterFirstRequest the read succeeds and both batches are refused, which
             // gives "РРО перестал отвечать: записано пакетов 0 из 2". An HTTP error is still an
             // answer, so it does not add the prefix.
             if (f[1] && f[2] && answer != Answer::some)
                 summary.prepend(QStringLiteral("РРО перестал отвечать: "));
             e.logSteps << summary;
             e.boxes.push_back({summary, QStringLiteral("Корс-Лента")});
             return e;
         }},
        {"DeleteAll", 1, false, [](CommandContext& ctx) { deleteAllPlu(ctx); },
         [](const std::vector<bool>& f, Answer) {
             Expected e;
             e.logSteps = {"проверка связи с рро", "удаление кодов РРО",
                           "Post запрос /cgi/tbl/PLU метод PUT "};
             if (f[0]) {
                 e.logSteps << kFailureLog, e.boxes.push_back(kFailureBox);
                 return e;
             }
             // The request is not a GET, so the healthy peer answers it with an empty list instead
             // of the table.
             e.logSteps << "ответ РРО:" << QStringLiteral("[]");
             e.boxes.push_back(kDoneBox);
             return e;
         }},
    };
    return all;
}

// ---- helpers --------------------------------------------------------------------------------

// Whether `steps` stand in `log` in this order (not necessarily next to each other).
::testing::AssertionResult holdsInOrder(const QStringList& log, const QStringList& steps) {
    // Taking the first match for each step is enough: if any arrangement in this order exists, the
    // earliest one does too. An empty list of steps holds in any log.
    qsizetype at = 0;
    for (const QString& step : steps) {
        while (at < log.size() && log[at] != step) ++at;
        if (at == log.size())
            return ::testing::AssertionFailure()
                   << "step \"" << step.toStdString() << "\" missing in order; log:\n"
                   << log.join(u'\n').left(4000).toStdString();
        // Moving past the matched line makes a step that is listed twice need two separate lines
        // in the log, as "проверка связи с рро" does in the registration.
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Peak resident memory since the last reset, in bytes (0 where the kernel does not tell).
std::uint64_t peakResident() {
    // If the file cannot be opened, the loop does not start and the result is 0, which the caller
    // takes as "not known".
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::uint64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        // Only the first word of the line has been read; the rest is dropped so that the next read
        // starts at the next key.
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// AddressSanitizer keeps freed blocks resident for a while, so the peak says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

void resetPeakResident() {
    // On Linux, writing 5 here sets the peak (VmHWM) back to the current resident size. The
    // temporary stream is flushed and closed at the end of the statement, so the reset is done on
    // return; where the file cannot be written, the old peak simply stays.
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::uint64_t currentResident() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::uint64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// ---- the matrix -----------------------------------------------------------------------------

struct Case {
    std::size_t command;
    std::size_t fault;
};

// The full product, command by command: 5 commands and 16 faults give 80 cases. A new row in
// either table is picked up here by itself.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (std::size_t c = 0; c < commands().size(); ++c)
        for (std::size_t f = 0; f < faults().size(); ++f) cases.push_back({c, f});
    return cases;
}

class FaultMatrix : public ::testing::TestWithParam<Case> {};

// Runs one command against one fault and compares time, log, boxes, escaping exception and item
// table with what the command's `expect` foretold from the same `fails` that drives the peer.
TEST_P(FaultMatrix, EndsInTimeReportsAndKeepsTheTable) {
    const Command& command = commands()[GetParam().command];
    const Fault& fault = faults()[GetParam().fault];
    // A command with one request would meet only request 0 in a single run and never see
    // RefusedAfterFirstRequest. Read runs twice there (request 0 healthy, request 1 refused); the
    // write, with three requests, needs one run.
    const int runs = fault.runSingleRequestCommandsTwice && command.requests == 1 ? 2 : 1;

    std::optional<FaultPeer> peer;
    // Stays in use only when no peer is started; otherwise the peer's own address replaces it.
    std::string address = "127.0.0.1:" + std::to_string(FaultPeer::unusedPort());
    if (!fault.nothingListening) {
        peer.emplace([&fault, &command](int request, const std::string& head) {
            if (!fault.fails(request, command.write)) {
                // The last healthy answer before the register drops off the network.
                Reply reply = healthy(head);
                // After this reply the peer stops accepting, so the requests that follow are
                // refused by the network rather than answered by `failure`.
                if (fault.runSingleRequestCommandsTwice) reply.kind = Kind::lastBeforeOff;
                return reply;
            }
            return fault.failure(head);
        });
        address = peer->address();
    }

    RecordingUi ui{QString::fromStdString(address)};
    RegisterLink link{quickSettings()};
    ItemTable table;
    fillTechnicianTable(table, kWriteRows);
    CommandContext ctx{ui, table, link};
    const RegisterSettings limits = quickSettings();

    resetPeakResident();
    const std::uint64_t residentBefore = currentResident();
    // Not set back between runs, so that it stays in step with the peer's own count.
    int request = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        std::vector<bool> failed;
        for (int i = 0; i < command.requests; ++i)
            failed.push_back(fault.fails(request + i, command.write));
        const Expected expected = command.expect(failed, fault.answer);
        request += command.requests;

        ui.logLines.clear();
        ui.boxes.clear();
        // Taken anew for each run: a first successful Read may replace the items, and the failing
        // second run must then keep those, not the rows the test began with.
        const TableSnapshot before(table);
        bool escaped = false;
        const auto start = std::chrono::steady_clock::now();
        // Only HttpError is an expected way out; any other exception goes on to the test framework
        // and fails the case.
        try {
            command.run(ctx);
        } catch (const HttpError&) {
            escaped = true;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;

        // Per request: connecting, up to four exchanges, the 500 ms of a digest answer; plus slack.
        const auto bound = command.requests * (limits.connectTimeout + 4 * limits.readTimeout +
                                               std::chrono::milliseconds(500)) +
                           std::chrono::seconds(fault.huge ? 10 : 2);
        EXPECT_LT(elapsed, bound);
        EXPECT_EQ(escaped, expected.escapes);
        EXPECT_TRUE(holdsInOrder(ui.logLines, expected.logSteps));
        EXPECT_EQ(ui.boxSteps(), expected.boxes);
        // Only a Read whose request succeeded may change the items.
        if (!expected.tableChanges) {
            EXPECT_TRUE(TableSnapshot(table) == before) << "the table changed";
        }
        EXPECT_EQ(link.client(), nullptr) << "the command's client outlived it";
    }
    if (fault.huge && !kAddressSanitizer) {
        // The body is refused at the client's bound, not buffered whole, nor copied over and over.
        const std::uint64_t peak = peakResident();
        if (peak > 0) {
            // The subtraction is unsigned. If the peak reads slightly below the starting value,
            // min makes the difference 0 instead of letting it wrap round to a huge number.
            EXPECT_LT(peak - std::min(peak, residentBefore),
                      3 * std::uint64_t(HttpClient::kMaxBodySize));
        }
    }
}

// Gives names such as Write_HugeChunkedBody. GoogleTest wants them unique and made of letters,
// digits and underscores, which binds the `name` fields of both tables.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(commands()[info.param.command].name) + "_" + faults()[info.param.fault].name;
}

INSTANTIATE_TEST_SUITE_P(EveryCommandEveryFault, FaultMatrix, ::testing::ValuesIn(allCases()),
                         caseName);

}  // namespace
