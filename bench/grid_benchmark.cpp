// The grid benchmark: loading, filtering, sorting and grouping a million arrival lines,
// each figure beside its bare counterpart, printed as Markdown tables. Every
// measurement runs in a child process of its own, so that each peak of memory is that
// measurement's alone.
//
//   bench_grid [rows]       (default 1,000,000; the sandbox's BALVISTO_PG* variables set)

#include "BenchArrivals.h"

#include "app/Exception.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "grid/GridColumnValues.h"
#include "grid/GridHeader.h"
#include "grid/GridHeaderFilterList.h"
#include "grid/GridTextKeys.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>

#include <libpq-fe.h>
#include <malloc.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Values = std::map<std::string, double>;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const std::string& name, double value)
{
    std::printf("%s %.9g\n", name.c_str(), value);
}

// ---- the children ----------------------------------------------------------------------

// The bare fetch: the whole text result at once, every value read.
void loadBare()
{
    PGconn* link = PQconnectdb(bench::connectionString().constData());
    if (PQstatus(link) != CONNECTION_OK)
        throw Exception(QString::fromUtf8(PQerrorMessage(link)));
    const auto start = Clock::now();
    PGresult* result = PQexec(link, "select * from bench_arrivals");
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        throw Exception(QString::fromUtf8(PQresultErrorMessage(result)));
    unsigned long long checksum = 0;
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            checksum += static_cast<unsigned char>(PQgetvalue(result, r, c)[0]) + unsigned(PQgetlength(result, r, c));
    }
    report("seconds", secondsSince(start));
    report("rows", rows);
    report("checksum", double(checksum % 1000000));
    PQclear(result);
    PQfinish(link);
}

struct Loaded {
    std::unique_ptr<PgConnection> connection = bench::connection();
    std::unique_ptr<PgQuery> query;
    GridViewController controller;

    explicit Loaded(int limit = 0) : query(bench::arrivalsQuery(connection.get(), limit))
    {
        connection->handle();
        controller.setDataSet(query.get());
        bench::addColumns(controller);
    }
};

// The grid's load: the query's typed columns and the view controller's display rows.
void loadGrid()
{
    Loaded grid;
    const auto start = Clock::now();
    grid.query->open();
    report("seconds", secondsSince(start));
    report("rows", grid.controller.rowCount());
}

bool containsIgnoringCase(std::string_view value, std::string_view lowerNeedle)
{
    return std::search(value.begin(), value.end(), lowerNeedle.begin(), lowerNeedle.end(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })
        != value.end();
}

// Types each text into the filter of `column`, a keystroke at a time, against a bare
// case-insensitive scan of the same values for the same bytes (best of 2); `wanted` gives
// the number of rows the filter must keep, from the text and the bare scan's count.
void typeIntoFilter(GridViewController& controller, int column, const ColumnStore& values, const std::vector<std::string>& keystrokes,
                    const std::function<std::size_t(const std::string&, std::size_t)>& wanted)
{
    for (std::size_t i = 0; i < keystrokes.size(); ++i) {
        const std::string& text = keystrokes[i];
        double bare = 1e9;
        std::size_t found = 0;
        for (int round = 0; round < 2; ++round) {
            const auto start = Clock::now();
            found = 0;
            for (std::size_t row = 0; row < values.size(); ++row)
                found += containsIgnoringCase(values.utf8(row), text);
            bare = std::min(bare, secondsSince(start));
        }
        const auto start = Clock::now();
        controller.setFilterText(column, QString::fromStdString(text));
        const double keystroke = secondsSince(start);
        const std::size_t expected = wanted(text, found);
        if (std::size_t(controller.rowCount()) != expected)
            throw Exception(QStringLiteral("the filter found %1 rows, not %2").arg(controller.rowCount()).arg(expected));
        const std::string k = std::to_string(i + 1);
        report("bare_" + k, bare);
        report("grid_" + k, keystroke);
        report("rows_" + k, double(expected));
    }
}

// Typing "set m" into the filter row over a text column: the grid keeps the rows that
// the bare scan finds.
void filter()
{
    Loaded grid;
    grid.query->open();
    const int column = bench::columnIndex("articol");
    typeIntoFilter(grid.controller, column, grid.query->column(column), {"s", "se", "set", "set ", "set m"},
                   [](const std::string&, std::size_t found) { return found; });
}

// Romanian words after each article, a fifth each: s and t with a comma below, with a
// cedilla in capitals and in small letters, decomposed (s and a comma below, a and a
// breve), and plain.
const char* const kRomanianWordsSql =
    "select articol || (array[' ștanțat', ' ŞTANŢAT', ' ştanţat', normalize(' ștampilă', nfd), ' sare'])[1 + cant::int % 5]"
    " as articol from bench_arrivals";

// Article names with their blanks as no-break spaces, a third of the rows, and with a
// soft hyphen after every a ("Ma\u00ADre", "a\u00ADmba\u00ADla\u00ADt"), another third.
const char* const kSpacedWordsSql =
    "select (array[replace(articol, ' ', U&'\\00A0'), replace(articol, 'a', U&'a\\00AD'), articol])[1 + cant::int % 3]"
    " as articol from bench_arrivals";

// Types each text into the filter row under ro_RO over the words of `sql` (one column,
// articol): the grid keeps the rows that contain the typed text when both are folded by
// `reference`, slowly and outside the timing.
void filterWordsInRomanian(const char* sql, const std::vector<std::string>& keystrokes, const std::function<QString(QString)>& reference)
{
    QLocale::setDefault(QLocale(QStringLiteral("ro_RO")));
    const auto connection = bench::connection();
    PgQuery query(QStringLiteral("dsRomanianWords"));
    query.setConnection(connection.get());
    query.setSQL({QString::fromUtf8(sql)});
    query.addField({QStringLiteral("articol"), DataType::WideMemo});
    query.setReadOnly(true);
    GridViewController controller;
    controller.setDataSet(&query);
    controller.addColumn({QStringLiteral("viewarticol"), QStringLiteral("articol"), QString(), 0});
    query.open();
    const ColumnStore& values = query.column(0);
    typeIntoFilter(controller, 0, values, keystrokes, [&](const std::string& typed, std::size_t) {
        const QString needle = reference(QString::fromStdString(typed));
        std::size_t count = 0;
        for (std::size_t row = 0; row < values.size(); ++row) {
            const std::string_view v = values.utf8(row);
            count += reference(QString::fromUtf8(v.data(), qsizetype(v.size()))).contains(needle);
        }
        return count;
    });
}

// Typing "şta" (s with a cedilla): the grid keeps the rows with either spelling, composed
// or not (NFC, lower case, cedilla as comma).
void filterRomanian()
{
    filterWordsInRomanian(kRomanianWordsSql, {"ş", "şt", "şta"}, [](QString text) {
        return text.normalized(QString::NormalizationForm_C).toLower().replace(QChar(0x15F), QChar(0x219)).replace(QChar(0x163), QChar(0x21B));
    });
}

// Typing "set mare" over no-break spaces and soft hyphens: the grid keeps the rows that
// hold it with the soft hyphens dropped and every space a plain one.
void filterSpaced()
{
    filterWordsInRomanian(kSpacedWordsSql, {"s", "se", "set", "set ", "set m", "set ma", "set mar", "set mare"}, [](QString text) {
        return text.remove(QChar(0xAD)).replace(QChar(0xA0), QLatin1Char(' ')).toLower();
    });
}

// The grid's first sort or grouping by the column, then the best of five later ones.
void reportGridOrdering(GridViewController& controller, int column, bool group)
{
    const auto run = [&] {
        const auto start = Clock::now();
        if (group)
            controller.setGroupColumns({column});
        else
            controller.setSort(column, Qt::AscendingOrder);
        return secondsSince(start);
    };
    report("grid_first", run());
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        if (group)
            controller.setGroupColumns({});
        else
            controller.setSort(-1, Qt::AscendingOrder);
        best = std::min(best, run());
    }
    report("grid_best", best);
}

// Sorting or grouping by one column against std::stable_sort of an index vector on keys
// extracted beforehand. The grid's first run extracts its keys too (a case-folded copy
// of a text column); the later runs reuse them.
void order(const std::string& columnName, bool group)
{
    QLocale::setDefault(QLocale::c());
    Loaded grid;
    grid.query->open();
    const int column = bench::columnIndex(columnName.c_str());
    const ColumnStore& values = grid.query->column(column);
    const std::size_t n = values.size();
    constexpr int kRounds = 5;
    std::vector<int> rows(n);
    double bare = 1e9;
    const auto timeSort = [&](auto less) {
        for (int round = 0; round < kRounds; ++round) {
            std::iota(rows.begin(), rows.end(), 0);
            const auto start = Clock::now();
            std::stable_sort(rows.begin(), rows.end(), less);
            bare = std::min(bare, secondsSince(start));
        }
    };
    switch (values.storage()) {
    case StorageClass::Text: {
        std::vector<std::string_view> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = values.utf8(r);
        timeSort([&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
        break;
    }
    case StorageClass::Float: {
        std::vector<double> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = values.isNull(r) ? -1e308 : values.real(r);
        timeSort([&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
        break;
    }
    default: {
        std::vector<qint64> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = values.isNull(r) ? std::numeric_limits<qint64>::min() : values.integer(r);
        timeSort([&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
        break;
    }
    }
    reportGridOrdering(grid.controller, column, group);
    report("bare", bare);
    report("display_rows", grid.controller.rowCount());
}

// Bytes taken from the heap, mapped blocks included.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Sorting or grouping a text column in Romanian. The bare baseline: the collator's sort
// key of every value, held as strings, and std::stable_sort of the row indices by those
// keys (memcmp), timed together (best of 3); then std::stable_sort alone on the extracted
// keys (best of 5). The grid's first run makes its own keys, the later ones reuse them.
// The keys' memory is what they take from the heap: the baseline's strings against the
// grid's copy of the column's keys.
void orderInRomanian(const std::string& columnName, bool group)
{
    QLocale::setDefault(QLocale(QStringLiteral("ro_RO")));
    Loaded grid;
    grid.query->open();
    const int column = bench::columnIndex(columnName.c_str());
    const ColumnStore& values = grid.query->column(column);
    const std::size_t n = values.size();

    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("ro_RO", &status);
    if (U_FAILURE(status))
        throw Exception(QStringLiteral("no Romanian collator"));
    ucol_setStrength(collator, UCOL_SECONDARY);
    std::vector<UChar> utf16;
    std::vector<std::uint8_t> key(4096);
    std::vector<int> rows(n);
    const auto byKey = [](const std::vector<std::string>& keys) {
        return [&keys](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; };
    };
    double bareFirst = 1e9;
    double bareKeyBytes = 0;
    std::vector<std::string> keys;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string>().swap(keys);
        const double heapBefore = heapBytes();
        const auto start = Clock::now();
        keys.resize(n);
        for (std::size_t r = 0; r < n; ++r) {
            const std::string_view v = values.utf8(r);
            utf16.resize(v.size() + 1);
            std::int32_t length = 0;
            UErrorCode convert = U_ZERO_ERROR;
            u_strFromUTF8WithSub(utf16.data(), std::int32_t(utf16.size()), &length, v.data(), std::int32_t(v.size()), 0xFFFD, nullptr, &convert);
            const std::int32_t size = ucol_getSortKey(collator, utf16.data(), length, key.data(), std::int32_t(key.size()));
            keys[r].assign(reinterpret_cast<const char*>(key.data()), std::size_t(size) - 1);
        }
        std::iota(rows.begin(), rows.end(), 0);
        std::stable_sort(rows.begin(), rows.end(), byKey(keys));
        bareFirst = std::min(bareFirst, secondsSince(start));
        bareKeyBytes = heapBytes() - heapBefore;
    }
    ucol_close(collator);
    double bare = 1e9;
    for (int round = 0; round < 5; ++round) {
        std::iota(rows.begin(), rows.end(), 0);
        const auto start = Clock::now();
        std::stable_sort(rows.begin(), rows.end(), byKey(keys));
        bare = std::min(bare, secondsSince(start));
    }
    std::vector<std::string>().swap(keys);
    std::vector<int>().swap(rows);

    const double heapBefore = heapBytes();
    const auto gridKeys = std::make_unique<GridTextKeys>(values, GridTextKeys::Form::Collated);
    const double gridKeyBytes = heapBytes() - heapBefore;

    reportGridOrdering(grid.controller, column, group);
    report("bare_first", bareFirst);
    report("bare", bare);
    report("bare_key_mb", bareKeyBytes / 1048576.0);
    report("grid_key_mb", gridKeyBytes / 1048576.0);
}

// Opening a column's header list (the popup with its distinct values) against std::sort
// and std::unique of the column's keys extracted beforehand (the stored text, the
// doubles, the dates; best of 5). The grid's first open extracts its own keys (a
// case-folded copy of a text column); the later ones reuse them. Both must find as many
// values.
void headerList(int argc, char** argv, const std::string& columnName)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    Loaded grid;
    grid.query->open();
    const int column = bench::columnIndex(columnName.c_str());
    const ColumnStore& values = grid.query->column(column);
    const std::size_t n = values.size();
    double bare = 1e9;
    std::size_t bareValues = 0;
    const auto timeUnique = [&](auto keys) {
        for (int round = 0; round < 5; ++round) {
            auto copy = keys;
            const auto start = Clock::now();
            std::sort(copy.begin(), copy.end());
            bareValues = std::size_t(std::unique(copy.begin(), copy.end()) - copy.begin());
            bare = std::min(bare, secondsSince(start));
        }
    };
    switch (values.storage()) {
    case StorageClass::Text: {
        std::vector<std::string_view> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = values.utf8(r);
        timeUnique(keys);
        break;
    }
    case StorageClass::Float: {
        std::vector<double> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = values.real(r);
        timeUnique(keys);
        break;
    }
    default: {
        std::vector<qint64> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = values.integer(r);
        timeUnique(keys);
        break;
    }
    }
    QWidget window;
    GridColumnValues kept;  // as a table view keeps it
    const auto open = [&] {
        const auto start = Clock::now();
        GridHeaderFilterList list(&grid.controller, column, &kept, &window);
        list.popUp(QPoint(0, 0), 200);
        const double seconds = secondsSince(start);
        const std::size_t offered = std::size_t(list.valuesModel()->rowCount() - GridColumnValuesModel::FixedCount);
        if (offered != bareValues)
            throw Exception(QStringLiteral("the list offers %1 values, not %2").arg(offered).arg(bareValues));
        return seconds;
    };
    report("grid_first", open());
    double best = 1e9;
    for (int round = 0; round < 5; ++round)
        best = std::min(best, open());
    report("grid_best", best);
    report("bare", bare);
    report("values", double(bareValues));
}

// The widget over `limit` rows (0: all): painting at the top, in the middle and at the
// end, and a keystroke in the filter row with the repaint after it.
void view(int argc, char** argv, int limit)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    auto connection = bench::connection();
    auto query = bench::arrivalsQuery(connection.get(), limit);
    DataGrid grid;
    grid.view()->setDataSet(query.get());
    bench::addColumns(*grid.view());
    GridViewOptions options;
    options.filterRowVisible = true;
    options.navigatorVisible = true;
    options.infoPanelVisible = true;
    options.indicatorVisible = true;
    options.filterCaseInsensitive = true;
    grid.view()->setOptions(options);
    grid.resize(1200, 800);
    grid.show();
    query->open();
    QApplication::processEvents();
    GridTableView* table = grid.view();
    const int rows = table->model()->rowCount();
    const auto paintAt = [&](const std::string& name, int row) {
        const auto start = Clock::now();
        table->scrollTo(table->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
        table->viewport()->grab();
        report(name, secondsSince(start));
    };
    paintAt("paint_top", 0);
    paintAt("paint_middle", rows / 2);
    paintAt("paint_end", rows - 1);
    auto* editor = qobject_cast<QLineEdit*>(table->gridHeader()->filterEditor(bench::columnIndex("articol")));
    for (const char* text : {"s", "se"}) {
        const auto start = Clock::now();
        editor->setText(QString::fromLatin1(text));
        table->viewport()->grab();
        report(std::string("keystroke_") + text, secondsSince(start));
    }
    // The same keystroke with a row focused that it keeps, and a thousand rows selected:
    // the focus and the selection must come through it.
    editor->setText(QString());
    const int articol = bench::columnIndex("articol");
    int focused = std::max(0, std::min(rows / 2, rows - 1000));
    while (!table->model()->index(focused, articol).data().toString().contains(QLatin1Char('s'), Qt::CaseInsensitive))
        ++focused;
    table->setCurrentIndex(table->model()->index(focused, 0));
    const auto focusedOnly = Clock::now();
    editor->setText(QStringLiteral("s"));
    table->viewport()->grab();
    report("keystroke_s_focused", secondsSince(focusedOnly));
    editor->setText(QString());
    table->selectionModel()->select(QItemSelection(table->model()->index(focused, 0), table->model()->index(std::min(focused + 999, rows - 1), 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int focusedDataRow = table->focusedDataRow();
    const auto start = Clock::now();
    editor->setText(QStringLiteral("s"));
    table->viewport()->grab();
    report("keystroke_s_selected", secondsSince(start));
    if (table->focusedDataRow() != focusedDataRow)
        throw Exception(QStringLiteral("the keystroke lost the focused row"));
    report("rows_selected_after", double(table->selectionModel()->selectedRows().size()));
    report("rows", rows);
}

int runChild(int argc, char** argv)
{
    const std::string mode = argv[2];
    if (mode == "load-bare")
        loadBare();
    else if (mode == "load-grid")
        loadGrid();
    else if (mode == "filter")
        filter();
    else if (mode == "filter-ro")
        filterRomanian();
    else if (mode == "filter-spaced")
        filterSpaced();
    else if (mode == "sort" || mode == "group")
        order(argv[3], mode == "group");
    else if (mode == "sort-ro" || mode == "group-ro")
        orderInRomanian(argv[3], mode == "group-ro");
    else if (mode == "header-list")
        headerList(argc, argv, argv[3]);
    else if (mode == "view")
        view(argc, argv, std::atoi(argv[3]));
    return 0;
}

// ---- the parent --------------------------------------------------------------------------

struct Measurement {
    Values values;
    double peakMb = 0;
};

Measurement measure(const std::vector<std::string>& arguments)
{
    int out[2];
    if (pipe(out) != 0)
        throw Exception(QStringLiteral("pipe failed"));
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv{const_cast<char*>("bench_grid"), const_cast<char*>("--child")};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Exception(QStringLiteral("the measurement %1 failed").arg(QString::fromStdString(arguments.front())));
    Measurement m;
    m.peakMb = double(usage.ru_maxrss) / 1024.0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos)
            m.values[line.substr(0, blank)] = std::stod(line.substr(blank + 1));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return m;
}

void printLoad()
{
    double bareSeconds = 1e9, gridSeconds = 1e9, barePeak = 0, gridPeak = 0;
    for (int round = 0; round < 5; ++round) {
        const Measurement bare = measure({"load-bare"});
        const Measurement grid = measure({"load-grid"});
        bareSeconds = std::min(bareSeconds, bare.values.at("seconds"));
        gridSeconds = std::min(gridSeconds, grid.values.at("seconds"));
        barePeak = std::max(barePeak, bare.peakMb);
        gridPeak = std::max(gridPeak, grid.peakMb);
    }
    std::printf("\n### Loading (best of 5)\n\n");
    std::printf("| | bare libpq fetch | grid (query + controller) | ratio | target |\n|---|---|---|---|---|\n");
    std::printf("| time | %.2f s | %.2f s | %.2f | at most 1.0 |\n", bareSeconds, gridSeconds, gridSeconds / bareSeconds);
    std::printf("| peak memory | %.0f MB | %.0f MB | %.2f | at most 0.5 |\n", barePeak, gridPeak, gridPeak / barePeak);
}

void printFilter(const char* mode, const char* title, const std::vector<std::string>& keystrokes)
{
    const Measurement m = measure({mode});
    std::printf("\n### %s\n\n", title);
    std::printf("| keystroke | rows left | bare scan | grid | ratio | target |\n|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < keystrokes.size(); ++i) {
        const std::string k = std::to_string(i + 1);
        std::printf("| \"%s\"%s | %.0f | %.1f ms | %.1f ms | %.2f | at most 2 |\n", keystrokes[i].c_str(),
                    i == 0 ? " (builds the folded copy)" : "", m.values.at("rows_" + k), 1e3 * m.values.at("bare_" + k),
                    1e3 * m.values.at("grid_" + k), m.values.at("grid_" + k) / m.values.at("bare_" + k));
    }
}

void printOrder()
{
    std::printf("\n### Sorting and grouping\n\n");
    std::printf("| operation | column | std::stable_sort on extracted keys (best of 5) | grid, first run (extracts its keys) | ratio "
                "| grid, best of 5 | ratio | target |\n|---|---|---|---|---|---|---|---|\n");
    for (const char* operation : {"sort", "group"}) {
        for (const char* column : {"val_lei", "articol", "data_doc", "partener"}) {
            const Measurement m = measure({operation, column});
            const double bare = m.values.at("bare");
            std::printf("| %s | %s | %.0f ms | %.0f ms | %.2f | %.0f ms | %.2f | at most 3 |\n", operation, column, 1e3 * bare,
                        1e3 * m.values.at("grid_first"), m.values.at("grid_first") / bare, 1e3 * m.values.at("grid_best"),
                        m.values.at("grid_best") / bare);
        }
    }
}

void printOrderInRomanian()
{
    std::printf("\n### Sorting and grouping in Romanian (`ro_RO`, best of 3 processes)\n\n");
    std::printf("| operation | column | bare: sort keys + std::stable_sort (best of 3) | grid, first run (makes its keys) | ratio | target "
                "| std::stable_sort on extracted keys (best of 5) | grid, best of 5 | ratio | target "
                "| keys: bare | keys: grid |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const char* operation : {"sort-ro", "group-ro"}) {
        for (const char* column : {"articol", "partener"}) {
            // A first run happens once per process: the best of three processes.
            Measurement m = measure({operation, column});
            for (int round = 1; round < 3; ++round) {
                const Measurement again = measure({operation, column});
                for (auto& [name, value] : m.values)
                    value = std::min(value, again.values.at(name));
            }
            const double bareFirst = m.values.at("bare_first");
            const double bare = m.values.at("bare");
            std::printf("| %s | %s | %.0f ms | %.0f ms | %.2f | at most 1.3 | %.0f ms | %.0f ms | %.2f | at most 3 | %.1f MB | %.1f MB |\n",
                        std::string(operation).substr(0, std::strlen(operation) - 3).c_str(), column, 1e3 * bareFirst,
                        1e3 * m.values.at("grid_first"), m.values.at("grid_first") / bareFirst, 1e3 * bare,
                        1e3 * m.values.at("grid_best"), m.values.at("grid_best") / bare, m.values.at("bare_key_mb"),
                        m.values.at("grid_key_mb"));
        }
    }
}

void printHeaderList()
{
    std::printf("\n### Opening a column's header list\n\n");
    std::printf("| column | values | std::sort + std::unique on extracted keys (best of 5) | grid, first open (extracts its keys) | ratio "
                "| target | grid, best of 5 | ratio | target |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const char* column : {"articol", "val_lei", "data_doc"}) {
        const Measurement m = measure({"header-list", column});
        const double bare = m.values.at("bare");
        std::printf("| %s | %.0f | %.0f ms | %.0f ms | %.2f | at most 1.5 | %.0f ms | %.2f | at most 0.5 |\n", column, m.values.at("values"),
                    1e3 * bare, 1e3 * m.values.at("grid_first"), m.values.at("grid_first") / bare, 1e3 * m.values.at("grid_best"),
                    m.values.at("grid_best") / bare);
    }
}

void printView()
{
    const Measurement small = measure({"view", "1000"});
    const Measurement large = measure({"view", "0"});
    std::printf("\n### The widget: painting and a filter keystroke\n\n");
    std::printf("| | %.0f rows | %.0f rows |\n|---|---|---|\n", small.values.at("rows"), large.values.at("rows"));
    for (const char* name : {"paint_top", "paint_middle", "paint_end", "keystroke_s", "keystroke_se", "keystroke_s_focused", "keystroke_s_selected"})
        std::printf("| %s | %.1f ms | %.1f ms |\n", name, 1e3 * small.values.at(name), 1e3 * large.values.at(name));
    std::printf("| rows still selected after it | %.0f | %.0f |\n", small.values.at("rows_selected_after"),
                large.values.at("rows_selected_after"));
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
            return runChild(argc, argv);
        const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
        bench::ensureTable(rows);
        std::printf("## Grid benchmark: %d rows of %d columns\n", rows, bench::kColumns);
        printLoad();
        printFilter("filter", "Filter row, typing \"set m\" into `articol`", {"s", "se", "set", "set ", "set m"});
        printFilter("filter-ro", "Filter row under `ro_RO`, typing \"şta\" (cedilla) into words with both spellings of ș and decomposed letters",
                    {"ş", "şt", "şta"});
        printFilter("filter-spaced", "Filter row under `ro_RO`, typing \"set mare\" into words with no-break spaces and soft hyphens",
                    {"s", "se", "set", "set ", "set m", "set ma", "set mar", "set mare"});
        printOrder();
        printOrderInRomanian();
        printHeaderList();
        printView();
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_grid: %s\n", e.what());
        return 1;
    }
}
