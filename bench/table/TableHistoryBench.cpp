// Undo of table-wide changes with full tables (14999 item rows, 8 columns): the time to take and
// to bring back a snapshot, and the memory the history holds at its step limit. The goal for the
// memory is under 100 MB; "history_MB" counts the snapshots' own bytes, "rss_MB" what the process
// grew by while they were taken.
#include <benchmark/benchmark.h>

#include <QString>

#include <unistd.h>
#include <fstream>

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

}  // namespace

BENCHMARK_MAIN();
