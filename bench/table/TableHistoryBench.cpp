// Undo of table-wide changes with full tables (14999 item rows, 8 columns): the time to take and
// to bring back a snapshot, and the memory the history holds at its step limit. The goal for the
// memory is under 100 MB; "history_MB" counts the snapshots' own bytes, "rss_MB" what the process
// grew by while they were taken.
//
// The same tables kept against a crash: what the window does on its GUI thread soon after a
// change (a snapshot compared with the clean table; the goal is well under a frame, so typing
// never stalls), what its writer thread does with it (the file's bytes) and what a start that
// finds such a file does (the read).
#include <benchmark/benchmark.h>

#include <QString>

#include <unistd.h>
#include <fstream>

#include "table/SnapshotFile.h"
#include "table/TableHistory.h"

using namespace korslenta;

namespace {

constexpr int kItems = ItemTable::kDefaultRowCount - 1;

// Distinct texts in every table, as after a new read: nothing is shared with the snapshots.
void fillFull(ItemTable& t, int generation) {
    appendHeaders(t);
    const QString suffix = QString::number(generation);
    for (int r = 1; r <= kItems; ++r) {
        t.setText(0, r, QString::number(r + generation * 100000));
        t.setText(1, r, QStringLiteral("Хлеб пшеничный нарезной высший сорт ") + suffix);
        t.setText(2, r, QStringLiteral("1234.50"));
        for (int c = 3; c < 8; ++c) t.setText(c, r, QString::number(c + generation % 10));
        if (r % 7 == 0) t.setMarked(1, r, true);
    }
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_SnapshotFullTable(benchmark::State& state) {
    ItemTable t;
    fillFull(t, 1);
    for (auto _ : state) benchmark::DoNotOptimize(TableSnapshot::of(t));
}
BENCHMARK(BM_SnapshotFullTable)->Unit(benchmark::kMillisecond);

void BM_RestoreFullTable(benchmark::State& state) {
    ItemTable t;
    fillFull(t, 1);
    const TableSnapshot snapshot = TableSnapshot::of(t);
    ItemTable other;
    fillFull(other, 2);
    for (auto _ : state) snapshot.restoreInto(other);
}
BENCHMARK(BM_RestoreFullTable)->Unit(benchmark::kMillisecond);

// A command wrapper's whole cost: record before, compare after (the table changed).
void BM_StepAroundAFullRead(benchmark::State& state) {
    TableHistory history;
    ItemTable t;
    fillFull(t, 1);
    int generation = 2;
    for (auto _ : state) {
        TableHistory::Step step(history, t);
        state.PauseTiming();
        fillFull(t, generation++);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepAroundAFullRead)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HistoryMemoryAtTheStepLimit(benchmark::State& state) {
    for (auto _ : state) {
        const double before = residentMegabytes();
        TableHistory history;
        ItemTable t;
        for (std::size_t i = 0; i < TableHistory::kDefaultSteps + 4; ++i) {
            fillFull(t, int(i));
            history.record(t);
        }
        state.counters["steps"] = double(history.steps());
        state.counters["history_MB"] = double(history.bytes()) / (1024.0 * 1024.0);
        state.counters["rss_MB"] = residentMegabytes() - before;
    }
}
BENCHMARK(BM_HistoryMemoryAtTheStepLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KeepCheckOnTheGuiThread(benchmark::State& state) {
    ItemTable t;
    fillFull(t, 1);
    const TableSnapshot clean = TableSnapshot::of(t);
    t.setText(1, kItems, QStringLiteral("Сыр"));
    for (auto _ : state) {
        TableSnapshot now = TableSnapshot::of(t);
        benchmark::DoNotOptimize(now == clean);
    }
}
BENCHMARK(BM_KeepCheckOnTheGuiThread)->Unit(benchmark::kMillisecond);

void BM_UnsavedTableFileBytes(benchmark::State& state) {
    ItemTable t;
    fillFull(t, 1);
    const TableSnapshot snapshot = TableSnapshot::of(t);
    qsizetype size = 0;
    for (auto _ : state) size = snapshotFileBytes(snapshot).size();
    state.counters["file_MB"] = double(size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_UnsavedTableFileBytes)->Unit(benchmark::kMillisecond);

void BM_UnsavedTableFileRead(benchmark::State& state) {
    ItemTable t;
    fillFull(t, 1);
    const QByteArray bytes = snapshotFileBytes(TableSnapshot::of(t));
    for (auto _ : state) benchmark::DoNotOptimize(readSnapshotFile(bytes));
}
BENCHMARK(BM_UnsavedTableFileRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
