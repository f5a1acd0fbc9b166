// Client-side cost of reading and writing a full PLU table, against a loopback register that
// answers at once, and the quadratic forms they replace.
#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QSet>

#include "register/JsonReading.h"
#include "register/plu/PluRecord.h"
#include "register/plu/PluTableAnswer.h"
#include "register/plu/ReadPluTable.h"
#include "register/plu/WritePluTable.h"
#include "tests/support/LinkFixture.h"
#include "tests/support/RecordingPeer.h"

using namespace korslenta;
using namespace korslenta::testing;

namespace {

constexpr int kItems = 14999;

// Says nothing: the benchmarks measure the commands, not a log.
class SilentUi : public RecordingUi {
public:
    using RecordingUi::RecordingUi;
    void log(const QString&) override {}
};

std::string fullTableBody() {
    std::string body = "[";
    for (int code = kItems; code >= 1; --code) {
        if (body.size() > 1) body += ',';
        body += "{\"Code\":" + std::to_string(code * 3) +
                ",\"Name\":\"Хлеб пшеничный "
                "нарезной\",\"Price\":12.5,\"Dep\":1,\"Grp\":2,\"Tax\":1,\"Qty\":0,\"Flg\":0}";
    }
    return body + "]";
}

std::string fullTableAnswer() {
    return answer200(fullTableBody());
}

void fillTable(ItemTable& t) {
    appendHeaders(t);
    for (int r = 1; r <= kItems; ++r) {
        t.setText(0, r, QString::number(r * 3));
        t.setText(1, r, QStringLiteral("Хлеб пшеничный нарезной"));
        t.setText(2, r, QStringLiteral("12,5"));
        for (int c = 3; c < 8; ++c) t.setText(c, r, QStringLiteral("1"));
    }
}

void BM_ReadFullTable(benchmark::State& state) {
    RecordingPeer peer;
    peer.setRepeatingAnswer({fullTableAnswer()});
    SilentUi ui(QString::fromStdString(peer.address()));
    RegisterLink link(quickSettings());
    ItemTable table;
    appendHeaders(table);
    CommandContext ctx{ui, table, link};
    for (auto _ : state) benchmark::DoNotOptimize(readPluTable(ctx));
}
BENCHMARK(BM_ReadFullTable)->Unit(benchmark::kMillisecond);

// The table answer's reading alone: its bytes to the eight columns of texts.
void BM_ReadTableAnswer(benchmark::State& state) {
    const std::string body = fullTableBody();
    const json::Utf8Text answer(QByteArray::fromStdString(body));
    for (auto _ : state) {
        const PluTableReading reading = readPluTableAnswer(answer);
        if (reading.records() != kItems) state.SkipWithError("not read");
    }
}
BENCHMARK(BM_ReadTableAnswer)->Unit(benchmark::kMillisecond);

void BM_WriteFullTable(benchmark::State& state) {
    RecordingPeer peer;
    peer.setRepeatingAnswer({answer200("[]")});
    SilentUi ui(QString::fromStdString(peer.address()));
    RegisterLink link(quickSettings());
    ItemTable table;
    fillTable(table);
    CommandContext ctx{ui, table, link};
    for (auto _ : state) benchmark::DoNotOptimize(writePluTable(ctx));
}
BENCHMARK(BM_WriteFullTable)->Unit(benchmark::kMillisecond);

// The 150 request bodies of a full table: records written as JSON (names escaped, every number
// cell checked and sent as its number text), against the text gluing of cell texts they replace.
void BM_BatchBodiesJsonWriter(benchmark::State& state) {
    ItemTable table;
    fillTable(table);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cellsNotNumbers(table, kItems));
        RecordArray batch;
        qsizetype bytes = 0;
        for (int r = 1; r <= kItems; ++r) {
            batch.append(table, r);
            if (r % 100 == 0 || r == kItems) bytes += batch.close().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BatchBodiesJsonWriter)->Unit(benchmark::kMillisecond);

QString gluedRecord(const ItemTable& t, int row) {
    QString r;
    r.reserve(96);
    r += u"{\"Code\":";
    r += t.textRef(0, row);
    r += u",\"Name\":\"";
    r += t.textRef(1, row);
    r += u"\",\"Price\":";
    r += applyCommaRule(t.text(2, row));
    r += u",\"Dep\":";
    r += t.textRef(3, row);
    r += u",\"Grp\":";
    r += t.textRef(4, row);
    r += u",\"Tax\":";
    r += t.textRef(5, row);
    r += u",\"Qty\":";
    r += applyCommaRule(t.text(6, row));
    r += u",\"Flg\":";
    r += t.textRef(7, row);
    r += u"},";
    return r;
}

void BM_BatchBodiesGlued(benchmark::State& state) {
    ItemTable table;
    fillTable(table);
    for (auto _ : state) {
        QString batch = QStringLiteral("[");
        qsizetype bytes = 0;
        for (int r = 1; r <= kItems; ++r) {
            batch += gluedRecord(table, r);
            if (r % 100 == 0 || r == kItems) {
                bytes += (batch.chopped(1) + u']').toUtf8().size();
                batch = QStringLiteral("[");
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BatchBodiesGlued)->Unit(benchmark::kMillisecond);

// The existence test of every row: exact text in a hash set, against a pattern search over the
// quoted list of held codes.
void BM_ExistenceHashSet(benchmark::State& state) {
    QSet<QString> held;
    for (int r = 1; r <= kItems; ++r) held.insert(QString::number(r * 3));
    for (auto _ : state) {
        int found = 0;
        for (int r = 1; r <= kItems; ++r) found += held.contains(QString::number(r * 2));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ExistenceHashSet)->Unit(benchmark::kMillisecond);

void BM_ExistencePatternSearch(benchmark::State& state) {
    QString list = QStringLiteral("\"");
    for (int r = 1; r <= kItems; ++r) list += QString::number(r * 3) + QStringLiteral("\",\"");
    for (auto _ : state) {
        int found = 0;
        for (int r = 1; r <= kItems; ++r)
            found +=
                QRegularExpression(u'"' + QString::number(r * 2) + u'"').match(list).hasMatch();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ExistencePatternSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

// Appending 14999 values to each of 8 columns after the rows were cleared: ours starts where the
// column's filled run ends, the naive form examines every cell from row 0 for every value.
void BM_AppendFullTable(benchmark::State& state) {
    ItemTable t;
    for (auto _ : state) {
        ItemTable::BulkUpdate bulk(t);
        t.clearItemRows();
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < kItems; ++r) t.append(c, QStringLiteral("v"));
    }
}
BENCHMARK(BM_AppendFullTable)->Unit(benchmark::kMillisecond);

void BM_AppendRescanning(benchmark::State& state) {
    ItemTable t;
    for (auto _ : state) {
        ItemTable::BulkUpdate bulk(t);
        t.clearItemRows();
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < kItems; ++r) {
                int row = 0;
                while (row < t.rowCount() && !t.text(c, row).isEmpty()) ++row;
                if (row < t.rowCount()) t.setText(c, row, QStringLiteral("v"));
            }
    }
}
BENCHMARK(BM_AppendRescanning)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
