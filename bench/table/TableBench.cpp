// Full-table work of the item table: what a read, a sort and the clipboard do with 14999 rows.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <random>

#include "table/ClipboardText.h"
#include "table/ItemSearch.h"
#include "table/ItemTable.h"
#include "table/ShellSort.h"

using namespace korslenta;

namespace {

constexpr int kItems = ItemTable::kDefaultRowCount - 1;

// One value per member, as a register answer would give them.
const QStringList kSample = {"123456", "Хлеб пшеничный нарезной", "12.50", "1", "2", "1", "0", "0"};

void fillFull(ItemTable& t) {
    appendHeaders(t);
    for (int c = 0; c < 8; ++c)
        for (int r = 1; r <= kItems; ++r) t.setText(c, r, c == 0 ? QString::number(r) : kSample[c]);
}

void BM_ClearAndAppendFullTable(benchmark::State& state) {
    ItemTable t;
    fillFull(t);
    for (auto _ : state) {
        ItemTable::BulkUpdate bulk(t);
        t.clearItemRows();
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < kItems; ++r) benchmark::DoNotOptimize(t.append(c, kSample[c]));
    }
}
BENCHMARK(BM_ClearAndAppendFullTable)->Unit(benchmark::kMillisecond);

void BM_ShellSortRandomCodes(benchmark::State& state) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> code(1, 999999);
    ItemTable t;
    fillFull(t);
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 1; r <= kItems; ++r) t.setText(0, r, QString::number(code(rng)));
        state.ResumeTiming();
        sortRowsByNumber(t, 0, 1, kItems);
    }
}
BENCHMARK(BM_ShellSortRandomCodes)->Unit(benchmark::kMillisecond);

void BM_CopyWholeTable(benchmark::State& state) {
    ItemTable t;
    fillFull(t);
    for (auto _ : state) benchmark::DoNotOptimize(copyText(t, {0, 1, 7, kItems}));
}
BENCHMARK(BM_CopyWholeTable)->Unit(benchmark::kMillisecond);

void BM_PasteFullText(benchmark::State& state) {
    ItemTable source;
    fillFull(source);
    const QString text = copyText(source, {0, 1, 7, kItems});
    ItemTable t;
    for (auto _ : state) pasteText(t, 0, 1, text);
}
BENCHMARK(BM_PasteFullText)->Unit(benchmark::kMillisecond);

}  // namespace

// What the window's search does at every character typed: a name that only the last row holds,
// and digits that over a thousand codes hold, one of them exactly.
void BM_FindItemsFullTable(benchmark::State& state) {
    ItemTable t;
    fillFull(t);
    t.setText(1, kItems, "Сыр Российский");
    const QString text = state.range(0) == 0 ? QStringLiteral("сыр р") : QStringLiteral("14");
    for (auto _ : state) benchmark::DoNotOptimize(findItems(t, text));
}
BENCHMARK(BM_FindItemsFullTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
