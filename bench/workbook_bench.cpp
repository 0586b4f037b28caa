// Exporting a shown grid view to a workbook against a bare libxlsxwriter loop that writes
// the same cells in constant-memory mode. The view has the 35 columns of the detailed
// arrival lines (BenchArrivals). Every measurement runs in a child process of its own,
// so that peaks do not mix.
//
//   source DIR/env        (a sandbox started with scripts/pg-sandbox)
//   bench_workbook [rows=1000000] [runs=2]
#include "BenchArrivals.h"

#include "db/Connection.h"
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "workbook/GridWorkbookExport.h"
#include "workbook/WorkbookPackageCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Memory of this process in kB: its resident set now and its peak.
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// From here on the peak counts from the current resident set.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        qFatal("libxlsxwriter: %s", lxw_strerror(error));
}

// The same cells straight from the query's columns, no view in between.
void writeBare(const PgQuery& query, const QString& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "bare");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format_index(date, 14);
    const int columns = query.fieldCount();
    std::string text;
    for (int c = 0; c < columns; ++c) {
        text = query.field(c).fieldName().toStdString();
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), text.c_str(), nullptr));
    }
    for (std::size_t r = 0; r < std::size_t(query.recordCount()); ++r) {
        const auto row = lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const ColumnStore& store = query.column(c);
            if (store.isNull(r))
                continue;
            switch (store.storage()) {
            case StorageClass::Text:
                text.assign(store.utf8(r));
                check(worksheet_write_string(sheet, row, lxw_col_t(c), text.c_str(), nullptr));
                break;
            case StorageClass::Float:
                check(worksheet_write_number(sheet, row, lxw_col_t(c), store.real(r), nullptr));
                break;
            case StorageClass::Date:
                check(worksheet_write_number(sheet, row, lxw_col_t(c), double(store.msecs(r)) / double(dates::kMsecsPerDay), date));
                break;
            default:
                qFatal("no such column in the bench");
            }
        }
    }
    check(workbook_close(workbook));
}

// The least that a structural check of the sheet would do: unpack the sheet in the same
// 1 MB pieces and stop at every "<" with memchr, looking at the byte after it. Timed to
// compare the two ways of seeing a hole in the sheet (bench/README.md).
void structuralScanFloor(const QString& path)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip || unzLocateFile(zip, "xl/worksheets/sheet1.xml", 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        qFatal("cannot unpack the sheet");
    std::vector<char> chunk(std::size_t(1) << 20);
    quint64 closing = 0;
    int read = 0;
    while ((read = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()))) > 0) {
        const char* end = chunk.data() + read;
        for (const char* at = chunk.data(); (at = static_cast<const char*>(std::memchr(at, '<', std::size_t(end - at))));) {
            if (++at < end && *at == '/')
                ++closing;
        }
    }
    unzCloseCurrentFile(zip);
    unzClose(zip);
    if (closing == 0)
        qFatal("no element closed in the sheet");
}

// One measurement: prints "<seconds> <peak kB added> <seconds of the read-back check>
// <seconds of the structural scan's floor>".
// The export reads its package back before the rename; the check is timed once more on
// the finished file (from the page cache, as within the export) to show its share.
int child(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const int rows = QString::fromLocal8Bit(argv[3]).toInt();
    const QString out = QString::fromLocal8Bit(argv[4]);

    const auto connection = bench::connection();
    const std::unique_ptr<PgQuery> query = bench::arrivalsQuery(connection.get(), rows);
    query->open();
    std::unique_ptr<DataGrid> grid;
    if (mode == QLatin1String("export")) {
        grid = std::make_unique<DataGrid>();
        grid->view()->setDataSet(query.get());
        bench::addColumns(*grid->view());
        grid->resize(1000, 600);
        grid->show();
        QApplication::processEvents();
    }

    if (!resetPeak())
        qFatal("cannot reset the peak memory (/proc/self/clear_refs)");
    const long baseline = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    if (mode == QLatin1String("export")) {
        if (!exportGridToWorkbook(out, *grid))
            qFatal("the grid did not let go of its row");
    } else {
        writeBare(*query, out);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const long peakKb = statusKb("VmHWM:") - baseline;
    double checkSeconds = 0;
    double scanSeconds = 0;
    if (mode == QLatin1String("export")) {
        timer.restart();
        if (!countedWorkbookContent(out, {"xl/worksheets/sheet1.xml", "sheetData"}))
            qFatal("the exported workbook does not read back whole");
        checkSeconds = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        structuralScanFloor(out);
        scanSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    std::printf("%.3f %ld %.3f %.3f\n", seconds, peakKb, checkSeconds, scanSeconds);
    QFile::remove(out);
    return 0;
}

struct Measurement {
    double seconds = 0;
    long peakKb = 0;
    double checkSeconds = 0;
    double scanSeconds = 0;
};

Measurement measure(const QString& mode, int rows, const QString& out)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--child"), mode, QString::number(rows), out});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("the %s measurement failed", qPrintable(mode));
    const QStringList fields = QString::fromLatin1(process.readAllStandardOutput()).trimmed().split(u' ');
    return {fields.value(0).toDouble(), fields.value(1).toLong(), fields.value(2).toDouble(), fields.value(3).toDouble()};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("IntrastatDet_bench.xlsx"));

    QTextStream report(stdout);
    report << "preparing " << rows << " rows x " << bench::kColumns << " columns..." << Qt::endl;
    bench::ensureTable(rows);

    // A tenth of the rows as well: the export's added peak must not grow with them.
    const int fewer = std::max(1, rows / 10);
    Measurement bare{1e300, 0, 0, 0}, exported{1e300, 0, 1e300, 1e300}, exportedFewer{1e300, 0, 1e300, 1e300};
    const auto keep = [](Measurement& best, const Measurement& m) {
        best.seconds = std::min(best.seconds, m.seconds);
        best.peakKb = std::max(best.peakKb, m.peakKb);
        best.checkSeconds = std::min(best.checkSeconds, m.checkSeconds);
        best.scanSeconds = std::min(best.scanSeconds, m.scanSeconds);
    };
    for (int run = 0; run < runs; ++run) {
        keep(bare, measure(QStringLiteral("bare"), rows, out));
        keep(exported, measure(QStringLiteral("export"), rows, out));
    }
    keep(exportedFewer, measure(QStringLiteral("export"), fewer, out));

    report << Qt::fixed << qSetRealNumberPrecision(2);
    report << "best of " << runs << " runs, peak: the largest added over the resident set before writing\n";
    report << "bare libxlsxwriter loop, " << rows << " rows:  " << bare.seconds << " s, peak +"
           << bare.peakKb / 1024.0 << " MB\n";
    report << "grid export, " << rows << " rows:              " << exported.seconds << " s, peak +"
           << exported.peakKb / 1024.0 << " MB\n";
    report << "grid export, " << fewer << " rows:               " << exportedFewer.seconds << " s, peak +"
           << exportedFewer.peakKb / 1024.0 << " MB\n";
    report << "of the export, reading the workbook back: " << exported.checkSeconds << " s ("
           << 100 * exported.checkSeconds / exported.seconds << " %), at a tenth of the rows "
           << exportedFewer.checkSeconds << " s\n";
    report << "a structural scan's floor (unpack the sheet, memchr to every \"<\"): " << exported.scanSeconds << " s\n";
    report << "time ratio export / bare: " << exported.seconds / bare.seconds << " (target <= 1.30)\n";
    report << "peak added by the export: " << exported.peakKb / 1024.0 << " MB (target <= 64)" << Qt::endl;
    return 0;
}
