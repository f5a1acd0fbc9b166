// Export of the full table (15000 rows x 8 columns) and import of that file. Goals: each under
// 300 ms, peak memory under 100 MB. Import of the same table as LibreOffice saves it in .xlsx,
// .ods and .xls (bench/workbook/make_bench_workbooks.py writes them into the folder named by
// KORSLENTA_BENCH_WORKBOOKS; a missing file skips its benchmark): under 100 ms, 40 MB peak.
// The reading of the full table's TSV as the command-line tool writes it: under 3 ms.
// Run each benchmark alone (--benchmark_filter) to read its own peak from the peak_rss_mb
// counter, which is the process's high-water mark.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "core/CommandUi.h"
#include "table/DelimitedText.h"
#include "table/ItemTable.h"
#include "workbook/WorkbookCommands.h"
#include "workbook/csv/CsvImport.h"
#include "workbook/write/WorkbookWriter.h"

namespace korslenta {
namespace {

class SilentUi : public CommandUi {
public:
    void log(const QString&) override {}
    void messageBox(const QString&, const QString&) override {}
    void setModelCaption(const QString&) override {}
    void setCounterCaption(const QString&) override {}
    void setSerialCaption(const QString&) override {}
    QString serialCaption() const override { return QStringLiteral("ЗН12345678"); }
    QString address() const override { return {}; }
};

void fillFullTable(ItemTable& table) {
    appendHeaders(table);
    for (int r = 1; r < table.rowCount(); ++r) {
        table.setText(0, r, QString::number(100000 + r));
        table.setText(1, r, QStringLiteral("Товар номер %1, упаковка 0,5 кг").arg(r));
        table.setText(2, r, QStringLiteral("%1,%2").arg(r % 1000).arg(r % 100, 2, 10, QChar(u'0')));
        table.setText(3, r, QString::number(r % 16 + 1));
        table.setText(4, r, QString::number(r % 8 + 1));
        table.setText(5, r, QString::number(r % 4 + 1));
        table.setText(6, r, QStringLiteral("%1,500").arg(r % 50));
        table.setText(7, r, QString::number(r % 2));
    }
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ExportFullTable(benchmark::State& state) {
    QTemporaryDir dir;
    ItemTable table;
    fillFullTable(table);
    const QString file = dir.filePath(QStringLiteral("KL.xlsx"));
    for (auto _ : state) {
        if (!saveGridToWorkbook(table, QStringLiteral("ЗН12345678"), file))
            state.SkipWithError("save failed");
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_ExportFullTable)->Unit(benchmark::kMillisecond);

// The window's import of the file into a fresh table with its headers, once per iteration; the
// 15000-row file must fill the last item row.
void importEach(benchmark::State& state, const QString& file) {
    SilentUi ui;
    for (auto _ : state) {
        state.PauseTiming();
        ItemTable table;
        appendHeaders(table);
        state.ResumeTiming();
        loadWorkbook(ui, table, file);
        if (table.text(0, 14999).isEmpty()) state.SkipWithError("import failed");
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

void BM_ImportFullTable(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KL.xlsx"));
    {
        ItemTable source;
        fillFullTable(source);
        if (!saveGridToWorkbook(source, QStringLiteral("ЗН12345678"), file))
            state.SkipWithError("save failed");
    }
    importEach(state, file);
}
BENCHMARK(BM_ImportFullTable)->Unit(benchmark::kMillisecond);

// The delimited-text reading of the full table as the command-line tool writes it (UTF-8 TSV),
// as a technician's file meets the write: the file's bytes to the worksheet of texts.
void BM_ReadDelimitedTextFullTable(benchmark::State& state) {
    ItemTable table;
    fillFullTable(table);
    DelimitedUtf8Writer tsv({u'\t', u"\n", false, true});
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.colCount(); ++c) tsv.field(table.textRef(c, r));
        tsv.endLine();
    }
    const QByteArray bytes = tsv.take();
    for (auto _ : state) {
        const WorkbookGrid grid =
            readDelimitedText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (grid.rows != table.rowCount()) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadDelimitedTextFullTable)->Unit(benchmark::kMillisecond);

void BM_ImportForeignWorkbook(benchmark::State& state, const char* name) {
    const QString file = QString::fromLocal8Bit(qgetenv("KORSLENTA_BENCH_WORKBOOKS")) + u'/' +
                         QString::fromLatin1(name);
    if (!QFileInfo::exists(file)) {
        state.SkipWithError("no such workbook: see make_bench_workbooks.py");
        return;
    }
    importEach(state, file);
}
BENCHMARK_CAPTURE(BM_ImportForeignWorkbook, LibreOfficeXlsx, "items15000.xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportForeignWorkbook, LibreOfficeOds, "items15000.ods")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportForeignWorkbook, LibreOfficeXls, "items15000.xls")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korslenta

BENCHMARK_MAIN();
