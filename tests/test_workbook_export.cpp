/*
 * Tests exporting a grid's view to an .xlsx workbook against a sandbox PostgreSQL database. Each
 * test opens a query, shows it in a DataGrid and calls exportGridToWorkbook or writeGridWorkbook.
 * It then reads the file back, with WorkbookReader or with Python, and compares rows, typed cells,
 * sheet names and column widths. Failure cases check that an earlier file stays byte for byte and
 * that the message names the path and the reason. Tests that need tiny file systems rerun
 * themselves in a user and mount namespace with tmpfs mounts. Others use a file size limit, an
 * unprivileged user, or zip packages patched byte by byte against the read-back check and unzip
 * -t.
 */
#include "app/Exception.h"
#include "db/Connection.h"
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "grid/GridNavigator.h"
#include "support/Connections.h"
#include "support/FileSizeLimit.h"
#include "support/GridDriver.h"
#include "support/MessageCapture.h"
#include "support/QueryGrid.h"
#include "support/Sandbox.h"
#include "support/Unprivileged.h"
#include "support/WorkbookReader.h"
#include "support/WriteLog.h"
#include "workbook/GridWorkbookExport.h"
#include "workbook/GridWorkbookWriter.h"
#include "workbook/SheetRowFile.h"
#include "workbook/WorkbookPackageCheck.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <clocale>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

#include <xlsxwriter.h>

namespace {

// Returns "<missing>" when the file cannot be opened, so a comparison with expected content fails
// instead of matching an empty file.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// On failure QVERIFY returns only from this helper; QtTest has recorded the failure, but the
// calling test goes on.
void writeContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// For exports that must succeed. A nullopt result is recorded as a test failure, and an empty path
// is returned so that later checks fail too.
QString exported(const QString& fileName, DataGrid& grid)
{
    const std::optional<QString> written = exportGridToWorkbook(fileName, grid);
    if (!written)
        QTest::qFail("the grid did not let go of its row", __FILE__, __LINE__);
    return written.value_or(QString());
}

// Returns the message of the Exception the export throws, or an empty string when it throws none;
// the path a successful export returns is dropped.
QString exportError(const QString& fileName, DataGrid& grid)
{
    try {
        exportGridToWorkbook(fileName, grid);
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

// Reads a workbook with Python's own zip and XML readers: every member must unpack and
// parse; prints the sheet's row count.
const char* const kWholeCheck = R"(
import sys, zipfile, xml.etree.ElementTree as ET
book = zipfile.ZipFile(sys.argv[1])
if book.testzip() is not None: sys.exit("bad member")
trees = {name: ET.fromstring(book.read(name)) for name in book.namelist()}
sheet = trees["xl/worksheets/sheet1.xml"]
print(sum(1 for _ in sheet.iter("{http://schemas.openxmlformats.org/spreadsheetml/2006/main}row")))
)";

// The sheet's row count when another reader finds every member whole; -1 otherwise.
int wholeWorkbookRows(const QString& path)
{
    // Python's zipfile and ElementTree act as a reader that is independent of the export code; the
    // script exits nonzero on a bad member or on XML that does not parse.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kWholeCheck), path});
    // Two minutes allows for large sheets; a timeout and a failed run both give -1.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return -1;
    return python.readAllStandardOutput().trimmed().toInt();
}

// Files in `folder` that this process holds open, deleted ones too.
QStringList descriptorsInto(const QString& folder)
{
    QStringList held;
    // Each entry of /proc/self/fd is a link to an open file. A deleted file's target still begins
    // with its folder path, so it is counted.
    for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget("/proc/self/fd/" + fd);
        // The trailing slash keeps out a sibling folder whose name merely starts with the same
        // text.
        if (target.startsWith(folder + "/"))
            held << target;
    }
    return held;
}

// Tests that need small file systems of their own run again in a user and mount namespace
// of their own, where they mount a tmpfs; BALVISTO_MOUNT_NAMESPACE is set there.
bool inMountNamespace()
{
    // Set only by rerunInMountNamespace for its child, so the parent process and the namespaced
    // child take different paths through RUN_IN_MOUNT_NAMESPACE.
    return qEnvironmentVariableIsSet("BALVISTO_MOUNT_NAMESPACE");
}

struct NamespaceRun {
    bool refused = false;  // the machine refuses user namespaces
    // The child reported a QSKIP.
    bool skipped = false;
    bool passed = false;
    // The child's stdout and stderr merged; they are quoted in skip and failure messages.
    QString output;
};

// Runs the test function, or one row of it, in a new process inside the namespace.
NamespaceRun rerunInMountNamespace(const char* function, const char* dataTag)
{
    // QtTest accepts a single test function, or "function:tag" for one data row, as a command-line
    // argument.
    const QString testCase = QString::fromLatin1(function) + (dataTag ? ":" + QString::fromUtf8(dataTag) : QString());
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Marks the child as already inside the namespace, so its own RUN_IN_MOUNT_NAMESPACE does
    // nothing and the test body runs there.
    environment.insert("BALVISTO_MOUNT_NAMESPACE", "1");
    run.setProcessEnvironment(environment);
    // unshare maps the current user to root in a new user namespace with a mount table of its own.
    // The shell prints "unshared" and then execs this test binary ($0) with the test case ($1), so
    // output without that marker means unshare itself failed.
    run.start("unshare", {"--user", "--map-root-user", "--mount", "sh", "-c", "echo unshared && exec \"$0\" \"$1\"",
                          QCoreApplication::applicationFilePath(), testCase});
    NamespaceRun result;
    // Allows five minutes; a timeout, a crash and a nonzero exit all count as not passed.
    result.passed = run.waitForFinished(300000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    result.output = QString::fromLocal8Bit(run.readAll());
    result.refused = !result.output.startsWith("unshared");
    // Looks for QtTest's plain-text skip line in the child's output.
    result.skipped = result.output.contains("SKIP   :");
    return result;
}

// Outside the namespace, the calling test function acts as a proxy: it reruns its current row in a
// child, mirrors the child's refusal, skip or failure, and returns. Inside the namespace the macro
// does nothing. Each test puts it first, before QFETCH, so the parent does no setup of its own.
#define RUN_IN_MOUNT_NAMESPACE(function)                                                                  \
    if (!inMountNamespace()) {                                                                            \
        const NamespaceRun run = rerunInMountNamespace(function, QTest::currentDataTag());              \
        if (run.refused)                                                                                  \
            QSKIP(qPrintable("the machine refuses a mount namespace of our own: " + run.output));       \
        if (run.skipped)                                                                                  \
            QSKIP(qPrintable(run.output));                                                                \
        QVERIFY2(run.passed, qPrintable(run.output));                                                     \
        return;                                                                                           \
    }

// A tmpfs of `options` on `folder`, inside the mount namespace.
bool mountTmpfs(const QString& folder, const QString& options)
{
    // Needs the root mapping of the namespace; the bool lets the caller skip or fail.
    return QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", folder}) == 0;
}

bool unmount(const QString& folder)
{
    return QProcess::execute("umount", {folder}) == 0;
}

// Fills the folder with empty files until it takes no new one.
void useUpFileEntries(const QString& folder)
{
    // Creates entries until an open fails, for example on a tmpfs whose few inodes are used up.
    // Each QFile closes at the end of its loop pass, so only entries are used up, not descriptors.
    for (int n = 0;; ++n) {
        QFile filler(folder + "/entry" + QString::number(n));
        if (!filler.open(QIODevice::WriteOnly))
            return;
    }
}


// A member of a package, unpacked by Python's zip reader.
QByteArray unpackedMember(const QString& package, const QString& member)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {"-c", "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
                  package, member});
    // Gives an empty array on failure or after the one-minute timeout; sys.stdout.buffer passes
    // the member's bytes through unchanged.
    return python.waitForFinished(60000) && python.exitCode() == 0 ? python.readAllStandardOutput() : QByteArray();
}

// The sheet part and its sheetData element: the bytes between its tags are the sheet's rows, the
// quantity that countedWorkbookContent measures.
const CountedElement kSheetRows{"xl/worksheets/sheet1.xml", "sheetData"};

// Where the parts of a small package lie (no zip64 end records): its end record, and each
// member's directory entry and local header, by name.
struct PackageLayout {
    // The offset of the end-of-central-directory record, or -1 when its signature is not found.
    qsizetype end = -1;
    // The offset of each member's central-directory entry.
    QMap<QByteArray, qsizetype> entry;
    // The offset of each member's local header, as its directory entry records it.
    QMap<QByteArray, qsizetype> local;
    // The name of the last entry walked, which one patch damages.
    QByteArray lastListed;
};

// Reads `size` bytes at `at` as an unsigned little-endian number, starting from the highest byte;
// for example, bytes 34 12 with size 2 give 0x1234.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Writes the low `size` bytes of `value`, lowest first, and drops the higher bytes; for example,
// 0x1234 with size 2 becomes 34 12.
void putLittleEndian(QByteArray& bytes, qsizetype at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes[at + i] = char(value & 0xFF);
}

PackageLayout layoutOf(const QByteArray& zip)
{
    PackageLayout layout;
    // The last "PK\x05\x06" marks the end-of-central-directory record. Its entry counts are at +8
    // and +10, the directory size at +12 and the directory offset at +16.
    layout.end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // Walks the central directory from its offset up to the end record. Each entry is 46 fixed
    // bytes followed by a name, an extra field and a comment, whose lengths are at +28, +30 and
    // +32.
    for (qsizetype at = littleEndian(zip, layout.end + 16, 4); at < layout.end;) {
        const qsizetype nameSize = littleEndian(zip, at + 28, 2);
        layout.lastListed = zip.mid(at + 46, nameSize);
        layout.entry[layout.lastListed] = at;
        // Offset +42 of a directory entry holds the offset of the member's local header.
        layout.local[layout.lastListed] = littleEndian(zip, at + 42, 4);
        at += 46 + nameSize + littleEndian(zip, at + 30, 2) + littleEndian(zip, at + 32, 2);
    }
    return layout;
}

qsizetype memberDataAt(const QByteArray& zip, qsizetype local)
{
    // A local header is 30 fixed bytes followed by the name (length at +26) and the extra field
    // (length at +28); the compressed data follows both.
    return local + 30 + littleEndian(zip, local + 26, 2) + littleEndian(zip, local + 28, 2);
}

using PackagePatch = std::function<void(QByteArray& zip, const PackageLayout& at)>;

}  // namespace

// Registers the patch function type so that QTest::addColumn and QFETCH can carry it in data rows.
Q_DECLARE_METATYPE(PackagePatch)

// Exporting a grid's shown view writes a workbook that another reader sees with the
// view's rows and typed cells, or, when it cannot, leaves any earlier file as it was.
class WorkbookExportTest : public QObject {
    Q_OBJECT

    QString db;
    // Opened in initTestCase on the sandbox database created there; every query borrows its raw
    // pointer.
    std::unique_ptr<PgConnection> connection;
    // Where exports go; cleanup empties it after every test function.
    QTemporaryDir folder;
    // Keeps each opened query alive for the grids that show it, until cleanup clears them.
    std::vector<std::unique_ptr<PgQuery>> queries;

    QTemporaryDir cache;  // the user's cache folder
    QString path(const QString& name) const { return folder.filePath(name); }
    QStringList folderEntries() const
    {
        // Lists hidden entries too, sorted by name, so a temporary file left behind by an export
        // shows up in comparisons.
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    PgQuery& openQuery(const QStringList& sql, const QList<FieldDef>& fields, bool readOnly = true,
                       std::optional<int> lastId = std::nullopt)
    {
        // Every query is named dsLines and shares the one connection; :pLastId is bound only when
        // lastId is given.
        auto q = makeQuery("dsLines", connection.get(), sql, fields);
        if (lastId)
            q->addParam("pLastId", DataType::Integer).setAsString(QString::number(*lastId));
        // readOnly false lets a test edit rows through the grid.
        q->setReadOnly(readOnly);
        q->open();
        queries.push_back(std::move(q));
        // The vector holds unique_ptrs, so this reference stays valid as later queries are added.
        return *queries.back();
    }

    // The fruit table in a grid: name, kind, weight, in that order.
    std::unique_ptr<DataGrid> fruitGrid(int lastId = 5)
    {
        // lastId limits rows by id: 5 gives all five fruits and 0 gives none, which is the "no
        // rows" case.
        PgQuery& q = openQuery({"select name, kind, weight from fruit where id <= :pLastId order by id"},
                               {{"name", DataType::WideString, 20}, {"kind", DataType::WideString, 20},
                                {"weight", DataType::Float}},
                               true, lastId);
        auto grid = std::make_unique<DataGrid>();
        // Only name and weight get captions, so the header reads Name, kind, Weight. The third
        // element, 90, is weight's width, which shows up as column C in the workbook.
        showQuery(*grid->view(), q, {{"name", "Name"}, {"kind"}, {"weight", "Weight", 90}});
        GridViewOptions options;
        // The filter row is case-insensitive, which the filter test relies on when it filters kind
        // by "POM".
        options.navigatorVisible = options.infoPanelVisible = options.indicatorVisible = true;
        options.filterRowVisible = options.filterCaseInsensitive = true;
        grid->view()->setOptions(options);
        grid->show();
        return grid;
    }

    // Lines like an arrival's: texts, numbers and incompressible codes.
    std::unique_ptr<DataGrid> lineGrid(int rows)
    {
        // n runs from 1 to rows. For n = 2, for example, quantity is 3, ratio is 2/7, and code and
        // check are the md5 texts of "2" and "3".
        PgQuery& q = openQuery({"select n, 'Articol ' || n as name, md5(n::text) as code, n * 1.5 as quantity,"
                                " md5((n + 1)::text) as check, (n % 97)::float8 / 7 as ratio, 'RO'::text as country"
                                " from generate_series(1, :pLastId) n"},
                               {{"n", DataType::Integer}, {"name", DataType::WideMemo}, {"code", DataType::WideMemo},
                                {"quantity", DataType::Float}, {"check", DataType::WideMemo}, {"ratio", DataType::Float},
                                {"country", DataType::WideMemo}},
                               true, rows);
        auto grid = std::make_unique<DataGrid>();
        // With no column list, the view shows every field of the query.
        showQuery(*grid->view(), q);
        return grid;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(cache.isValid());
        // The cache folder used by the export is this temporary folder, so tests can check that an
        // export leaves nothing in it.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        // System error texts such as "No such file or directory", which the expected messages
        // contain, follow LC_MESSAGES; "C" keeps them in English.
        std::setlocale(LC_MESSAGES, "C");
        std::signal(SIGXFSZ, SIG_IGN);  // as the application does: writes beyond a size limit fail
        // A fresh database for this run; fruit gets ids 1 to 5, which fruitGrid filters on, and
        // texts stays empty until a test fills it.
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        sandbox::execute(db, "create table fruit (id int primary key, name varchar(20), kind varchar(20), weight float8)");
        sandbox::execute(db, "insert into fruit values (1, 'Apple', 'pome', 0.2), (2, 'Banana', 'berry', 0.12),"
                             " (3, 'Cherry', 'drupe', 0.01), (4, 'Grape', 'berry', 0.005), (5, 'Pear', 'pome', 0.18)");
        sandbox::execute(db, "create table texts (t text)");
    }

    void cleanup()
    {
        // Drops the queries of the finished test, then removes every entry in the export folder,
        // subfolders included, so each test starts with folderEntries() empty.
        queries.clear();
        for (const QString& entry : folderEntries()) {
            if (QFileInfo(path(entry)).isDir())
                QDir(path(entry)).removeRecursively();
            else
                QFile::remove(path(entry));
        }
    }

    void cellsKeepTheirTypes()
    {
        sandbox::execute(db, "create table typed (id int, label text, amount float8, price numeric(12,4), day date,"
                             " stamp timestamp, at time, ok boolean, code bigint)");
        sandbox::execute(db, "insert into typed values"
                             " (1, 'He said \"hi\" & <b>ok</b>', 2.5, 1234.5678, '2025-05-12', '2025-05-12 14:30:15.25',"
                             "  '08:15:00', true, 42),"
                             " (2, '=1+2', -0.1, -7, '1900-03-01', '1900-01-01 06:00', '23:59:59.999', false, -9007199254740992),"
                             " (3, 'Țară în Ελλάδα 😀\n second line ', 'NaN', 0, '1899-12-31', '2100-02-28 00:00', '00:00', null,"
                             "  9007199254740993),"
                             " (4, '', 'Infinity', null, 'infinity', 'infinity', null, null, null),"
                             " (5, null, '-Infinity', null, '-infinity', '-infinity', null, null, null),"
                             " (6, E'tab\\there, bell\\x07, _x0041_ and _x00_', null, null, null, null, null, null, null)");
        PgQuery& q = openQuery({"select label, amount, price, day, stamp, at, ok, code from typed order by id"},
                               {{"label", DataType::WideMemo}, {"amount", DataType::Float}, {"price", DataType::Float},
                                {"day", DataType::Date}, {"stamp", DataType::DateTime}, {"at", DataType::Time},
                                {"ok", DataType::Boolean}, {"code", DataType::LargeInt}});
        DataGrid grid;
        showQuery(*grid.view(), q,
                  {{"label", "Label"}, {"amount", "", 120}, {"price"}, {"day"}, {"stamp"}, {"at"}, {"ok"}, {"code"}});
        grid.show();

        const QString written = exported(path("typed.xlsx"), grid);
        QCOMPARE(written, path("typed.xlsx"));
        const Workbook book = readWorkbook(written);
        const GridViewController& view = *grid.view()->controller();
        // What a workbook cannot hold goes in as the text the grid shows.
        const auto shown = [&](int row, int column) { return "text:" + view.displayText(row, column); };
        QCOMPARE(book.sheets, QStringList{"typed"});
        QCOMPARE(book.rows.value(0), QStringList({"text:Label", "text:amount", "text:price", "text:day", "text:stamp",
                                                  "text:at", "text:ok", "text:code"}));
        // Quotes, ampersands and markup arrive as literal text, and the timestamp keeps its
        // quarter second.
        QCOMPARE(book.rows.value(1), QStringList({"text:He said \"hi\" & <b>ok</b>", "number:2.5", "number:1234.5678",
                                                  "date:2025-05-12T00:00:00", "date:2025-05-12T14:30:15.250000",
                                                  "time:08:15:00", "bool:true", "number:42"}));
        QCOMPARE(book.rows.value(2), QStringList({"text:=1+2", "number:-0.1", "number:-7", "date:1900-03-01T00:00:00",
                                                  "date:1900-01-01T06:00:00", "time:23:59:59.999000", "bool:false",
                                                  "number:-9007199254740992"}));
        // NaN, 1899-12-31 and 2^53+1 have no exact workbook value, so they arrive as the grid's
        // text. A null boolean becomes no cell at all.
        QCOMPARE(book.rows.value(3), QStringList({QString::fromUtf8("text:Țară în Ελλάδα 😀\n second line "), shown(2, 1),
                                                  "number:0", shown(2, 3), "date:2100-02-28T00:00:00", "time:00:00:00",
                                                  "", shown(2, 7)}));
        // An empty text is no cell; an infinite date is no day.
        QCOMPARE(book.rows.value(4), QStringList({"", shown(3, 1), "", "text:infinity", "text:infinity"}));
        QCOMPARE(book.rows.value(5), QStringList({"", shown(4, 1), "", "text:-infinity", "text:-infinity"}));
        // Control characters and the _xHHHH_ pattern must come back literally. The reader's list
        // ends at the last cell, so the nulls after the label leave one entry.
        QCOMPARE(book.rows.value(6), QStringList{"text:tab\there, bell\x07, _x0041_ and _x00_"});
        QCOMPARE(book.rows.size(), 7);
        // Only the column given a width appears among the widths.
        QCOMPARE(book.widths, (QMap<QString, int>{{"B", 120}}));
    }

    void writesWhatTheViewShows_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QStringList>("rows");
        // Each expected row is name|kind|weight. The sheet must follow the view's filter and sort
        // order, but not its selection.
        const QString all = "Apple|pome|0.2,Banana|berry|0.12,Cherry|drupe|0.01,Grape|berry|0.005,Pear|pome|0.18";
        QTest::newRow("as read") << "" << all.split(',');
        QTest::newRow("some rows selected") << "select" << all.split(',');
        // The filter is case-insensitive, so "POM" keeps the two pome rows.
        QTest::newRow("filtered") << "filter" << QStringList{"Apple|pome|0.2", "Pear|pome|0.18"};
        // Sorted on weight, descending: 0.2, 0.18, 0.12, 0.01 and 0.005.
        QTest::newRow("sorted") << "sort" << QStringList{"Apple|pome|0.2", "Pear|pome|0.18", "Banana|berry|0.12",
                                                          "Cherry|drupe|0.01", "Grape|berry|0.005"};
        QTest::newRow("filtered and sorted") << "filter sort" << QStringList{"Apple|pome|0.2", "Pear|pome|0.18"};
        // lastId 0 leaves the query empty, so only the header row is written.
        QTest::newRow("no rows") << "empty" << QStringList{};
    }

    void writesWhatTheViewShows()
    {
        QFETCH(QString, arrangement);
        QFETCH(QStringList, rows);
        auto grid = fruitGrid(arrangement.contains("empty") ? 0 : 5);
        GridTableView* view = grid->view();
        if (arrangement.contains("filter"))
            view->controller()->setFilterText(1, "POM");
        if (arrangement.contains("sort"))
            view->controller()->setSort(2, Qt::DescendingOrder);
        if (arrangement.contains("select")) {
            view->selectRow(1);
            QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        }

        const Workbook book = readWorkbook(exported(path("fruit.xlsx"), *grid));
        QStringList written;
        for (const QStringList& cells : book.rows.mid(1))
            written << cells.join('|').remove("text:").remove("number:");
        QCOMPARE(book.rows.value(0), QStringList({"text:Name", "text:kind", "text:Weight"}));
        QCOMPARE(written, rows);
    }

    void groupedViewIsWrittenExpandedAndStaysExpanded()
    {
        auto grid = fruitGrid();
        GridTableView* view = grid->view();
        GridViewController& controller = *view->controller();
        // Groups by kind. Fully expanded, three kinds and five fruits give 3 group rows and 5 data
        // rows, 8 in all.
        view->setGroupColumns({1});
        // New groups start collapsed: open the first one only.
        view->setGroupExpanded(0, true);
        // Before the export only the first group is open, so fewer than 8 rows show.
        QVERIFY(controller.rowCount() < 8);

        const Workbook book = readWorkbook(exported(path("grouped.xlsx"), *grid));
        QStringList onScreen;
        for (int i = 0; i < controller.rowCount(); ++i) {
            const GridViewController::Row row = controller.row(i);
            QVERIFY(!row.isGroup || row.expanded);
            onScreen << (row.isGroup ? controller.groupRowText(i) : controller.displayText(row.dataRow, 0));
        }
        // The export expanded every group, and both the controller and the model keep all 8 rows
        // afterwards.
        QCOMPARE(controller.rowCount(), 8);
        QCOMPARE(view->model()->rowCount(), 8);
        QStringList written;
        for (const QStringList& cells : book.rows.mid(1))
            written << cells.value(0).remove("text:");
        QCOMPARE(written, onScreen);
        // Sheet row 1 is the berry group, so row 2 is its first fruit, Banana, with all its cells.
        QCOMPARE(book.rows.value(2), QStringList({"text:Banana", "text:berry", "number:0.12"}));
    }

    // A value still in its editor goes into its row, which the workbook shows as the screen
    // does, and which stays in editing, unposted: an export writes nothing to the table.
    // A value the field refuses is shown once; nothing is written and the editor keeps it.
    void aValueInItsEditorIsWrittenUnposted_data()
    {
        QTest::addColumn<QString>("editing");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");  // the workbook's, after its header; none when refused
        QTest::addColumn<int>("state");
        // States are stored as ints because QTEST compares the column with int(q.state()).
        const int edit = int(PgQuery::State::Edit);
        QTest::newRow("a changed row") << "weight" << false << "7" << QStringList{"Apple|pome|0.2", "Banana|berry|7", "Grape|berry|0.005"}
                                       << edit;
        // Pome is collapsed on screen before the export; after it, the sheet and the screen both
        // show the pome group expanded.
        QTest::newRow("a changed row, grouped") << "weight" << true << "7"
                                                << QStringList{"Kind: berry (2 rows)", "Banana|berry|7", "Grape|berry|0.005",
                                                               "Kind: pome (1 row)", "Apple|pome|0.2"}
                                                << edit;
        // The new row holds only the typed name, and it comes before Banana, where it was
        // inserted.
        QTest::newRow("a new row") << "new" << false << "Cherry" << QStringList{"Apple|pome|0.2", "Cherry", "Banana|berry|0.12", "Grape|berry|0.005"}
                                   << int(PgQuery::State::Insert);
        QTest::newRow("a new row, grouped") << "new" << true << "Cherry"
                                            << QStringList{"Kind: berry (2 rows)", "Cherry", "Banana|berry|0.12", "Grape|berry|0.005",
                                                           "Kind: pome (1 row)", "Apple|pome|0.2"}
                                            << int(PgQuery::State::Insert);
        // A weight that is not a number is refused; the empty row list marks that no workbook is
        // expected.
        QTest::newRow("a refused value") << "weight" << false << "heavy" << QStringList() << edit;
    }

    void aValueInItsEditorIsWrittenUnposted()
    {
        QFETCH(QString, editing);
        QFETCH(bool, grouped);
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        // The table is created again for each row, so its ids and the write log start fresh.
        sandbox::execute(db, "drop table if exists stock");
        sandbox::execute(db, "create table stock (id serial primary key, name text, kind text, weight float8)");
        sandbox::execute(db, "insert into stock (name, kind, weight) values ('Apple', 'pome', 0.2), ('Banana', 'berry', 0.12), ('Grape', 'berry', 0.005)");
        writelog::watch(db, "stock");
        PgQuery& q = openQuery({"select id, name, kind, weight from stock order by id"},
                               {{"id", DataType::Integer}, {"name", DataType::WideMemo}, {"kind", DataType::WideMemo}, {"weight", DataType::Float}},
                               false);
        DataGrid grid;
        GridTableView* view = grid.view();
        showQuery(*view, q, {{"name", "Name"}, {"kind", "Kind"}, {"weight", "Weight"}});  // the id stays out of the grid
        GridViewController& controller = *view->controller();
        if (grouped) {
            view->setGroupColumns({1});
            view->setGroupExpanded(0, true);  // berry; pome stays collapsed
        }
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridDriver driver(&grid);
        // Banana is data row 1; displayRowOf gives its position on screen, which differs when the
        // view is grouped.
        const int banana = controller.displayRowOf(1);
        if (editing == "new") {
            driver.focus(banana, 0);
            // The new row becomes data row 1, so its name is typed at displayRowOf(1).
            QTest::keyClick(view, Qt::Key_Insert);
            QVERIFY(driver.type(controller.displayRowOf(1), 0, typed));
        } else {
            QVERIFY(driver.type(banana, 2, typed));
        }
        MessageCapture boxes;

        const std::optional<QString> written = exportGridToWorkbook(path("stock.xlsx"), grid);
        // The table still holds its three original rows: the export posted nothing.
        QCOMPARE(sandbox::query(db, "select name, kind, weight::text from stock order by id"),
                 (QList<QStringList>{{"Apple", "pome", "0.2"}, {"Banana", "berry", "0.12"}, {"Grape", "berry", "0.005"}}));
        QCOMPARE(writelog::written(db, "stock"), QStringList());
        // The query is still in Edit or Insert after the export.
        QTEST(int(q.state()), "state");
        // The edited row's indicator still shows editing or inserting.
        QCOMPARE(view->indicatorOf(controller.displayRowOf(q.recNo())),
                 editing == "new" ? GridTableView::RowIndicator::Inserting : GridTableView::RowIndicator::Editing);
        if (rows.isEmpty()) {
            // The refused value is quoted in exactly one message. No file is written, and the open
            // editor still holds the typed text.
            QCOMPARE(boxes.messages.size(), 1);
            QVERIFY2(boxes.messages.first().contains(typed), qPrintable(boxes.messages.first()));
            QVERIFY(!written);
            QCOMPARE(folderEntries(), QStringList());
            auto* editor = qobject_cast<QLineEdit*>(view->gridDelegate()->openEditor());
            QVERIFY(editor);
            QCOMPARE(editor->text(), typed);
            // Drops the pending edit before the test returns.
            q.cancel();
            return;
        }
        QCOMPARE(boxes.messages, QStringList());
        QVERIFY(written);
        QStringList cells;
        const Workbook book = readWorkbook(*written);
        for (const QStringList& row : book.rows.mid(1))
            cells << row.join('|').remove("text:").remove("number:");
        QCOMPARE(cells, rows);
        // The screen shows the same, every group expanded, the typed value in its row.
        QCOMPARE(controller.rowCount(), rows.size());
        for (int i = 0; i < controller.rowCount(); ++i)
            QVERIFY(!controller.row(i).isGroup || controller.row(i).expanded);
        // q.recNo() is the edited row's data index; column 0 is the name and column 2 the weight.
        QCOMPARE(controller.displayText(q.recNo(), editing == "new" ? 0 : 2), typed);
        // Post and Cancel stay enabled, so the user can still finish or drop the edit.
        QVERIFY(grid.navigator()->button(NavigatorButton::Post)->isEnabled());
        QVERIFY(grid.navigator()->button(NavigatorButton::Cancel)->isEnabled());
        q.close();  // as closing the window does
        // Closing the query with the edit pending must not post it either.
        QCOMPARE(writelog::written(db, "stock"), QStringList());
    }

    void writesUnderTheNameWithTheExtension_data()
    {
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("sheet");
        // Any extension after the last dot is replaced with .xlsx, and the sheet takes the file's
        // base name.
        QTest::newRow("no extension") << "Raport" << "Raport.xlsx" << "Raport";
        QTest::newRow("another extension") << "Raport.csv" << "Raport.xlsx" << "Raport";
        // The last dot starts the extension, so ".2025" is dropped from the name.
        QTest::newRow("date with dots") << "IntrastatCentr_12.05.2025" << "IntrastatCentr_12.05.xlsx" << "IntrastatCentr_12.05";
        // The sheet name is cut to 31 characters, "IntrastatDet_12.05.2025_for_the", while the
        // file name stays whole.
        QTest::newRow("long name") << "IntrastatDet_12.05.2025_for_the_whole_company.xlsx"
                                   << "IntrastatDet_12.05.2025_for_the_whole_company.xlsx" << "IntrastatDet_12.05.2025_for_the";
    }

    void writesUnderTheNameWithTheExtension()
    {
        QFETCH(QString, confirmed);
        QFETCH(QString, written);
        QFETCH(QString, sheet);
        // An earlier file under the final name must be replaced, leaving it the only entry in the
        // folder.
        writeContent(path(written), "an earlier file");
        auto grid = fruitGrid();
        QCOMPARE(exported(path(confirmed), *grid), path(written));
        QCOMPARE(folderEntries(), QStringList{written});
        const Workbook book = readWorkbook(path(written));
        QCOMPARE(book.sheets, QStringList{sheet});
        QCOMPARE(book.rows.value(1), QStringList({"text:Apple", "text:pome", "number:0.2"}));
    }

    void aFileThatCannotBeCreatedIsReported_data()
    {
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<QString>("message");
        const QString f = folder.path();
        QTest::newRow("missing folder") << f + "/missing/Raport" << "Cannot create file \"" + f + "/missing/Raport.xlsx\". No such file or directory";
        // The slashes of a typed date make folders that do not exist.
        QTest::newRow("date with slashes") << f + "/IntrastatCentr_5/12/2025.xlsx"
                                           << "Cannot create file \"" + f + "/IntrastatCentr_5/12/2025.xlsx\". No such file or directory";
        // A folder already has the target's name.
        QTest::newRow("a folder of that name") << f + "/folder.xlsx" << "Cannot create file \"" + f + "/folder.xlsx\". Is a directory";
        QTest::newRow("under a regular file") << f + "/regular/Raport.xlsx"
                                              << "Cannot create file \"" + f + "/regular/Raport.xlsx\". Not a directory";
        QTest::newRow("read-only folder") << f + "/read-only/Raport.xlsx"
                                          << "Cannot create file \"" + f + "/read-only/Raport.xlsx\". Permission denied";
    }

    void aFileThatCannotBeCreatedIsReported()
    {
        QFETCH(QString, confirmed);
        QFETCH(QString, message);
        // Root ignores permission bits, so this row would not fail.
        if (confirmed.contains("read-only") && geteuid() == 0)
            QSKIP("permission bits do not stop root");
        QVERIFY(QDir(folder.path()).mkpath("folder.xlsx"));
        QVERIFY(QDir(folder.path()).mkpath("read-only"));
        // The owner may list and enter read-only but cannot create files in it.
        QVERIFY(QFile::setPermissions(path("read-only"), QFile::ReadOwner | QFile::ExeOwner));
        writeContent(path("regular"), "a regular file");
        auto grid = fruitGrid();
        // With the view grouped, the export expands the groups and emits rowsChanged. The slot
        // records the override cursor at that moment, which must be the wait cursor, and no
        // override may remain after the failure.
        grid->view()->setGroupColumns({1});
        QStringList cursors;
        connect(grid->view()->controller(), &GridViewController::rowsChanged, this, [&] {
            cursors << (QApplication::overrideCursor() ? QString::number(QApplication::overrideCursor()->shape()) : "none");
        });

        QCOMPARE(exportError(confirmed, *grid), message);
        QCOMPARE(cursors, QStringList{QString::number(Qt::WaitCursor)});
        QVERIFY(!QApplication::overrideCursor());
        // After the failed export the folder holds only what the setup made.
        QCOMPARE(folderEntries(), QStringList({"folder.xlsx", "read-only", "regular"}));
        QVERIFY(QDir(path("read-only")).isEmpty());
        QCOMPARE(fileContent(path("regular")), "a regular file");
    }

    void aViewThatDoesNotFitKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("message");
        // 1048576 data rows and a header exceed the 1048576 rows of a worksheet by one.
        QTest::newRow("one row too many")
            << "select n, 'x'::text from generate_series(1, 1048576) n"
            << "Cannot export the grid: it shows 1048576 rows, and a worksheet holds at most 1048575 below its header.";
        // One character over the 32767 that a cell holds.
        QTest::newRow("32768 characters")
            << "select n, repeat('x', 32768) from generate_series(1, 3) n"
            << "Cannot export the grid: the text in column \"Text\" of row 1 has 32768 characters, more than the 32767 "
               "that a workbook cell holds.";
        // Each emoji is a surrogate pair, two UTF-16 units, so 16384 of them count as 32768.
        QTest::newRow("16384 characters beyond the BMP")
            << "select n, case n when 2 then repeat('😀', 16384) else 'x' end from generate_series(1, 3) n"
            << "Cannot export the grid: the text in column \"Text\" of row 2 has 32768 characters, more than the 32767 "
               "that a workbook cell holds.";
    }

    void aViewThatDoesNotFitKeepsTheEarlierFile()
    {
        QFETCH(QString, select);
        QFETCH(QString, message);
        writeContent(path("big.xlsx"), "an earlier file");
        // Wraps each select so that its two columns are named n and t.
        PgQuery& q = openQuery({"select n, t from (" + select + ") as rows(n, t)"},
                               {{"n", DataType::Integer}, {"t", DataType::WideMemo}});
        DataGrid grid;
        showQuery(*grid.view(), q, {{"n"}, {"t", "Text"}});

        QCOMPARE(exportError(path("big.xlsx"), grid), message);
        QCOMPARE(folderEntries(), QStringList{"big.xlsx"});
        QCOMPARE(fileContent(path("big.xlsx")), "an earlier file");
    }

    // $TMPDIR on a full tmpfs, while the workbook goes to a folder with room: the export
    // writes the whole workbook.
    void aFullTemporaryFolderDoesNotMatter()
    {
        // The name passed must be this slot's own, because the child runs exactly that test case.
        RUN_IN_MOUNT_NAMESPACE("aFullTemporaryFolderDoesNotMatter");
        QTemporaryDir small;
        if (!mountTmpfs(small.path(), "size=64k"))
            QSKIP("the machine refuses a small tmpfs in a mount namespace of our own");
        QFile filler(small.filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // Writes 4 KB blocks until a write or a flush fails, which fills the 64 KB tmpfs.
        while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
        }
        QVERIFY(filler.error() != QFileDevice::NoError);
        writeContent(path("fruit.xlsx"), "an earlier file");
        auto grid = fruitGrid();
        const QByteArray previous = qgetenv("TMPDIR");
        // TMPDIR points at the full tmpfs only around the export; afterwards it is restored, or
        // unset if it was unset before.
        qputenv("TMPDIR", QFile::encodeName(small.path()));
        const QString error = exportError(path("fruit.xlsx"), *grid);
        previous.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", previous);
        QCOMPARE(error, QString());
        QCOMPARE(folderEntries(), QStringList{"fruit.xlsx"});
        // Sheet row 5 is Pear, the last of the five fruits, so the whole workbook was written.
        QCOMPARE(readWorkbook(path("fruit.xlsx")).rows.value(5), QStringList({"text:Pear", "text:pome", "number:0.18"}));
    }

    // A folder that fills at any point of the export: the earlier workbook is kept byte for
    // byte, or the new one is whole; an error is shown unless it is whole; afterwards no
    // file in the folder is held open. Each row mounts a tmpfs of its size in a mount
    // namespace of our own. "takes no new file": every file entry of the tmpfs used up, so
    // the workbook is made in the cache folder and copied over the earlier one.
    void aFillingFolderNeverGetsADamagedWorkbook_data()
    {
        QTest::addColumn<int>("folderKb");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("takesNoNewFile");
        // Each size makes the folder fill at a different point of the export; the test accepts
        // either a whole workbook or an error with the earlier file kept.
        for (const int kb : {384, 512, 640})
            QTest::addRow("2000 rows, %d KB", kb) << kb << 2000 << false;
        for (const int mb : {4, 5, 6})
            QTest::addRow("20000 rows, %d MB", mb) << mb * 1024 << 20000 << false;
        for (const int mb : {10, 14, 16, 24})
            QTest::addRow("20005 rows, %d MB", mb) << mb * 1024 << 20005 << false;
        // With 8 inodes, all used up, no new file fits beside the target, so the workbook must be
        // made in the cache folder.
        for (const int mb : {1, 10})
            QTest::addRow("20005 rows, %d MB, takes no new file", mb) << mb * 1024 << 20005 << true;
    }

    void aFillingFolderNeverGetsADamagedWorkbook()
    {
        RUN_IN_MOUNT_NAMESPACE("aFillingFolderNeverGetsADamagedWorkbook");
        QFETCH(int, folderKb);
        QFETCH(int, rows);
        QFETCH(bool, takesNoNewFile);
        // A small export of the fruit grid provides the earlier file's bytes, which are compared
        // after a failure.
        const QString earlier = exported(path("earlier.xlsx"), *fruitGrid());
        const QByteArray earlierBytes = fileContent(earlier);
        QTemporaryDir mountPoint;
        const QString small = mountPoint.path();
        // Few file entries, so that they are quickly used up.
        QVERIFY(mountTmpfs(small, QStringLiteral("size=%1k,nr_inodes=%2").arg(folderKb).arg(takesNoNewFile ? 8 : 64)));
        // Unmounts if a check returns early; it is dismissed at the end so that the last unmount
        // is itself checked.
        auto unmountAtEnd = qScopeGuard([&] { unmount(small); });
        const QString target = small + "/Lines.xlsx";
        writeContent(target, earlierBytes);
        if (takesNoNewFile)
            useUpFileEntries(small);
        // After the export the folder must hold exactly these entries, so no temporary file may
        // remain.
        const QStringList entriesBefore = QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const QString error = exportError(target, *lineGrid(rows));

        if (error.isEmpty()) {
            // A whole workbook has rows + 1 rows in Python's count, the header included.
            QCOMPARE(wholeWorkbookRows(target), rows + 1);
        } else {
            QVERIFY2(error.startsWith("Cannot write file \"" + target + "\". "), qPrintable(error));
            // The reason must come from the system error, not from a generic text.
            QVERIFY2(!error.contains("Unknown error"), qPrintable(error));
            QVERIFY(fileContent(target) == earlierBytes);
        }
        QCOMPARE(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);
        // No descriptor into the tmpfs may stay open, deleted temporary files included.
        QCOMPARE(descriptorsInto(small), QStringList());
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        unmountAtEnd.dismiss();
        QVERIFY(unmount(small));
    }

    // A file size limit stands in for a full disk. libxlsxwriter builds the workbook's
    // parts in temporary files, beside the workbook, and ignores failed writes to them: with
    // many rows the sheet's part outgrows the limit while the compressed workbook stays
    // within it, and only reading the workbook back shows it incomplete.
    void runningOutOfRoomKeepsTheEarlierFile_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("reason");
        // With a 2 KB limit, even a five-row workbook is too big.
        QTest::newRow("the workbook outgrows it") << 5 << 2048 << "File too large";
        // At 256 KB the sheet's temporary part for 20000 rows passes the limit, while the
        // compressed workbook would stay under it.
        QTest::newRow("only the temporary files outgrow it") << 20000 << 262144 << "File too large";
    }

    void runningOutOfRoomKeepsTheEarlierFile()
    {
        QFETCH(int, rows);
        QFETCH(int, limit);
        QFETCH(QString, reason);
        writeContent(path("room.xlsx"), "an earlier file");
        PgQuery& q = openQuery({"select n, 'row ' || n as t from generate_series(1, :pLastId) n"},
                               {{"n", DataType::Integer}, {"t", DataType::WideMemo}}, true, rows);
        DataGrid grid;
        showQuery(*grid.view(), q, {{"n"}, {"t", "Text"}});

        QString message;
        {
            const FileSizeLimit fileSizeLimit{rlim_t(limit)};
            if (!fileSizeLimit.isSet())
                QSKIP("the system refuses a file size limit");
            message = exportError(path("room.xlsx"), grid);
        }
        // SIGXFSZ is ignored, so a write past the limit fails with EFBIG, whose text is "File too
        // large".
        QCOMPARE(message, "Cannot write file \"" + path("room.xlsx") + "\". " + reason);
        QCOMPARE(folderEntries(), QStringList{"room.xlsx"});
        QCOMPARE(fileContent(path("room.xlsx")), "an earlier file");
    }

    // A folder that takes no new file still lets a workbook in it be written over: the
    // workbook is made in the cache folder and copied over the earlier one only when it
    // fits the file size limit.
    void aFolderThatTakesNoNewFileHasItsWorkbookRewritten_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit");  // 0: none
        QTest::addColumn<QString>("reason");
        QTest::newRow("no limit") << 2 << 0 << "";
        QTest::newRow("a limit the workbook outgrows") << 20000 << 262144 << "File too large";
    }

    void aFolderThatTakesNoNewFileHasItsWorkbookRewritten()
    {
        QFETCH(int, rows);
        QFETCH(int, limit);
        QFETCH(QString, reason);
        QTemporaryDir closedFolder;
        const QString closed = closedFolder.path();
        const QString target = closed + "/Lines.xlsx";
        writeContent(target, "an earlier file");
        auto grid = lineGrid(rows);
        QString message;
        {
            // Runs as an unprivileged user with access to these three paths, so removing write
            // permission from the folder takes effect.
            const AsUnprivileged user({closed, target, cache.path()});
            // Read and enter only: no new file can be made there, but the existing target stays
            // writable.
            QVERIFY(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
            // Gives write permission back when the block ends, so the temporary folder can be
            // removed.
            const auto reopen = qScopeGuard([&] { QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
            std::optional<FileSizeLimit> fileSizeLimit;
            // A limit of 0 means none; the limit is built only when one is asked for.
            if (limit > 0 && !fileSizeLimit.emplace(rlim_t(limit)).isSet())
                QSKIP("the system refuses a file size limit");
            message = exportError(target, *grid);
        }
        // Only the target is left in the folder, and nothing is left in the cache folder.
        QCOMPARE(QDir(closed).entryList(QDir::Files | QDir::Hidden), QStringList{"Lines.xlsx"});
        QCOMPARE(QDir(cache.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (reason.isEmpty()) {
            QCOMPARE(message, QString());
            const auto md5 = [](const QByteArray& text) { return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex(); };
            // Data row 2: n = 2, quantity 3, the md5 texts of "2" and "3", and 2/7 in its shortest
            // round-trip form.
            QCOMPARE(readWorkbook(target).rows.value(2),
                     QStringList({"number:2", "text:Articol 2", "text:" + md5("2"), "number:3", "text:" + md5("3"),
                                  "number:" + QString::number(2.0 / 7, 'g', QLocale::FloatingPointShortest), "text:RO"}));
        } else {
            // The message names the cache folder, where the workbook was made.
            QCOMPARE(message, "Cannot write file \"" + target + "\" in the folder \"" + cache.path()
                                  + "\", where it is made first. " + reason);
            QCOMPARE(fileContent(target), "an earlier file");
        }
    }

    // The sheet's rows fit the file size limit, and the sheet around them does not: no
    // write that the export sees fails, and the reason follows from the limit.
    void aSheetJustBeyondTheFileSizeLimitIsTooLarge()
    {
        auto grid = lineGrid(20000);
        // A first export measures the bytes of the sheet's rows. The limit is set 16 bytes above
        // them, so the rows fit but the XML around them does not.
        const std::optional<quint64> rowBytes = countedWorkbookContent(exported(path("measure.xlsx"), *grid), kSheetRows);
        QVERIFY(rowBytes);
        writeContent(path("room.xlsx"), "an earlier file");
        QString message;
        {
            const FileSizeLimit fileSizeLimit{rlim_t(*rowBytes + 16)};
            if (!fileSizeLimit.isSet())
                QSKIP("the system refuses a file size limit");
            message = exportError(path("room.xlsx"), *grid);
        }
        // Even so the failure is reported, with the reason the limit gives.
        QCOMPARE(message, "Cannot write file \"" + path("room.xlsx") + "\". File too large");
        QCOMPARE(fileContent(path("room.xlsx")), "an earlier file");
    }

    // Where the folder takes no new file, the workbook is made in the cache folder: when
    // that is full, the message names it, not the folder of the file. Each row mounts
    // small file systems in a mount namespace of our own.
    void aFullCacheFolderIsNamed_data()
    {
        QTest::addColumn<QString>("cacheOptions");
        QTest::addColumn<bool>("entriesUsedUp");
        // 8 inodes, which are used up below, leave the cache folder no file entry.
        QTest::newRow("no file entry left") << "size=4m,nr_inodes=8" << true;
        // 64 KB of room is too little for 2000 rows.
        QTest::newRow("no room left") << "size=64k" << false;
    }

    void aFullCacheFolderIsNamed()
    {
        RUN_IN_MOUNT_NAMESPACE("aFullCacheFolderIsNamed");
        QFETCH(QString, cacheOptions);
        QFETCH(bool, entriesUsedUp);
        QTemporaryDir targetMount;
        const QString closed = targetMount.path();
        // The target's tmpfs has few entries, and they are used up after the earlier file is
        // written, which forces the workbook into the cache folder.
        QVERIFY(mountTmpfs(closed, "size=4m,nr_inodes=8"));
        auto unmountTarget = qScopeGuard([&] { unmount(closed); });
        QVERIFY(mountTmpfs(cache.path(), cacheOptions));
        auto unmountCache = qScopeGuard([&] { unmount(cache.path()); });
        const QString target = closed + "/Lines.xlsx";
        writeContent(target, "an earlier file");
        useUpFileEntries(closed);
        if (entriesUsedUp)
            useUpFileEntries(cache.path());

        const QString error = exportError(target, *lineGrid(2000));

        if (entriesUsedUp) {
            // Creating the temporary file itself fails, and the message says so and names the
            // cache folder.
            QCOMPARE(error, "Cannot create a temporary file for \"" + target + "\" in the folder \"" + cache.path()
                                + "\". No space left on device");
        } else {
            // Running out of room gives a write error that names the cache folder; its reason text
            // is not fixed.
            QVERIFY2(error.startsWith("Cannot write file \"" + target + "\"") && error.contains("\"" + cache.path() + "\""),
                     qPrintable(error));
        }
        QCOMPARE(fileContent(target), "an earlier file");
    }

    // The sheet's closing tag split between two of the pieces in which the check unpacks
    // a member (1 MiB): the rows still count whole. A last cell padded to put it there.
    void theRowsCountWhereTheirClosingTagIsSplit_data()
    {
        QTest::addColumn<int>("before");  // bytes of "</sheetData>" before the piece's end
        for (const int before : {1, 6, 11})
            QTest::addRow("%d bytes before the end of a piece", before) << before;
    }

    void theRowsCountWhereTheirClosingTagIsSplit()
    {
        QFETCH(int, before);
        // 1 MiB, the size of the pieces in which the check unpacks a member.
        constexpr qsizetype kPiece = qsizetype(1) << 20;
        const QString out = path("split.xlsx");
        const auto write = [&](int padding) {
            const QByteArray name = QFile::encodeName(out);
            lxw_workbook_options options{};
            // constant_memory makes libxlsxwriter write rows straight to a temporary file, the one
            // that SheetRowFile reads.
            options.constant_memory = LXW_TRUE;
            options.use_zip64 = LXW_TRUE;
            lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
            SheetRowFile rowFile(sheet);
            const QByteArray cell(30000, 'x');
            // 34 cells of 30000 bytes put 1020000 bytes of text into the sheet, just under 1 MiB;
            // the length of the 35th cell decides where the closing tag falls.
            for (int r = 0; r < 34; ++r)
                worksheet_write_string(sheet, lxw_row_t(r), 0, cell.constData(), nullptr);
            worksheet_write_string(sheet, 34, 0, QByteArray(padding, 'y').constData(), nullptr);
            // The bytes the row file received, read before closing, since workbook_close assembles
            // the package.
            const std::optional<quint64> written = rowFile.flushedBytes();
            // Gives nullopt when closing fails, which fails the QVERIFY that follows.
            return workbook_close(workbook) == LXW_NO_ERROR ? written : std::nullopt;
        };
        const auto closingTagAt = [&] { return unpackedMember(out, "xl/worksheets/sheet1.xml").indexOf("</sheetData>"); };
        QVERIFY(write(1000));
        // Moves the tag to its aim. If the tag lies at T after 1000 bytes of padding, 1000 +
        // 1048576 - before - T bytes put it at 1048576 - before, so `before` of its 12 bytes end
        // the first piece.
        const qsizetype padding = 1000 + kPiece - before - closingTagAt();
        // The padding must be a single cell, so it cannot exceed 32767 characters.
        QVERIFY(padding > 0 && padding <= 32767);
        const std::optional<quint64> written = write(int(padding));
        QVERIFY(written);
        QCOMPARE(closingTagAt(), kPiece - before);
        // The check's count must still equal the row file's bytes across the split.
        QCOMPARE(countedWorkbookContent(out, kSheetRows), written);
    }

    // The read-back check refuses a package with a hole anywhere, and every package that
    // `unzip -t` refuses (fixtures made from a real workbook; see their README).
    void theReadBackCheckRefusesDamagedPackages_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("sound");
        QTest::newRow("whole") << "whole" << true;
        QTest::newRow("rebuilt whole") << "rebuilt-whole" << true;
        for (const char* damaged : {"shorter-than-recorded", "shorter-with-wrong-checksum", "local-name-differs",
                                    "members-overlap", "member-listed-twice", "member-runs-into-next", "hole-in-rows",
                                    "hole-in-styles"})
            QTest::newRow(damaged) << damaged << false;
    }

    void theReadBackCheckRefusesDamagedPackages()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, sound);
        const QString fixtures = qEnvironmentVariable("BALVISTO_SOURCE_DIR") + "/tests/fixtures/workbook-packages/";
        const CountedElement rows{"xl/worksheets/sheet1.xml", "sheetData"};
        // The whole fixture's row bytes are the expected count for every fixture.
        const std::optional<quint64> wholeRows = countedWorkbookContent(fixtures + "whole.xlsx", rows);
        QVERIFY(wholeRows);
        QCOMPARE(isWholeWorkbookPackage(fixtures + fixture + ".xlsx", rows, *wholeRows), sound);
    }

    // Damage that `unzip -t` refuses, one of each kind that fuzzing found, patched into a
    // real export: the read-back check refuses it too, and both accept the export itself,
    // also when it ends with zip64 records.
    void theReadBackCheckRefusesWhatUnzipRefuses_data()
    {
        QTest::addColumn<PackagePatch>("patch");
        QTest::addColumn<bool>("sound");
        // An empty patch leaves the export unchanged.
        QTest::newRow("the export itself") << PackagePatch() << true;
        // As libxlsxwriter ends a package whose directory lies beyond 4 GB.
        QTest::newRow("zip64 end records") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            // A 56-byte zip64 end record followed by its 20-byte locator.
            QByteArray records(56 + 20, '\0');
            putLittleEndian(records, 0, 0x06064b50, 4);
            // The record's size after its first 12 bytes: 56 - 12 = 44.
            putLittleEndian(records, 4, 44, 4);
            // Version made by and version needed: 45, the zip64 version 4.5.
            putLittleEndian(records, 12, 45, 2);
            putLittleEndian(records, 14, 45, 2);
            // Entry counts, directory size and directory offset are copied from the classic end
            // record.
            putLittleEndian(records, 24, littleEndian(zip, at.end + 10, 2), 4);
            putLittleEndian(records, 32, littleEndian(zip, at.end + 10, 2), 4);
            putLittleEndian(records, 40, littleEndian(zip, at.end + 12, 4), 4);
            putLittleEndian(records, 48, littleEndian(zip, at.end + 16, 4), 4);
            putLittleEndian(records, 56, 0x07064b50, 4);
            // The locator points at the record, which is inserted where the classic end record
            // began.
            putLittleEndian(records, 64, quint32(at.end), 4);
            putLittleEndian(records, 72, 1, 4);
            zip.insert(at.end, records);
            const qsizetype end = at.end + records.size();
            // The classic record now starts 76 bytes later; all-ones counts, size and offset send
            // readers to the zip64 record.
            putLittleEndian(zip, end + 8, 0xFFFF, 2);
            putLittleEndian(zip, end + 10, 0xFFFF, 2);
            putLittleEndian(zip, end + 12, 0xFFFFFFFF, 4);
            putLittleEndian(zip, end + 16, 0xFFFFFFFF, 4);
        }) << true;
        // As libxlsxwriter records a member beyond 4 GB.
        QTest::newRow("zip64 sizes") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            const qsizetype local = at.local["xl/styles.xml"];
            const qsizetype entry = at.entry["xl/styles.xml"];
            const quint32 packed = littleEndian(zip, entry + 20, 4);
            const quint32 size = littleEndian(zip, entry + 24, 4);
            // The local extra field starts after the 30-byte header and the name.
            const qsizetype localExtra = local + 30 + littleEndian(zip, local + 26, 2);
            QCOMPARE(littleEndian(zip, localExtra, 2), 1u);  // the zip64 block, its sizes 0
            // Puts the real sizes into the zip64 block: uncompressed at +4, compressed at +12.
            putLittleEndian(zip, localExtra + 4, size, 4);
            putLittleEndian(zip, localExtra + 12, packed, 4);
            // All-ones local sizes at +18 and +22 send readers to the block.
            putLittleEndian(zip, local + 18, 0xFFFFFFFF, 4);
            putLittleEndian(zip, local + 22, 0xFFFFFFFF, 4);
            // A matching 20-byte zip64 block for the directory entry: id 1, then 16 bytes of data.
            QByteArray block(20, '\0');
            putLittleEndian(block, 0, 1, 2);
            putLittleEndian(block, 2, 16, 2);
            putLittleEndian(block, 4, size, 4);
            putLittleEndian(block, 12, packed, 4);
            QCOMPARE(littleEndian(zip, entry + 30, 2), 0u);
            // Inserted after the entry's name, as its whole extra field; everything after it
            // shifts by 20 bytes.
            zip.insert(entry + 46 + littleEndian(zip, entry + 28, 2), block);
            putLittleEndian(zip, entry + 30, 20, 2);
            // Version needed 45, for zip64.
            putLittleEndian(zip, entry + 6, 45, 2);
            putLittleEndian(zip, entry + 20, 0xFFFFFFFF, 4);
            putLittleEndian(zip, entry + 24, 0xFFFFFFFF, 4);
            // The end record moved by 20 bytes, and the directory size grows by the same 20. The
            // offset stays, since the insertion lies inside the directory.
            const qsizetype end = at.end + block.size();
            putLittleEndian(zip, end + 12, littleEndian(zip, end + 12, 4) + quint32(block.size()), 4);
        }) << true;
        QTest::newRow("a deflate stream that never ends") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            zip[memberDataAt(zip, at.local["[Content_Types].xml"])] &= ~1;  // its only block no longer the last
        }) << false;
        QTest::newRow("encrypted, says the directory") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            // Bit 0 of the directory flags marks the member encrypted.
            zip[at.entry["xl/styles.xml"] + 8] |= 0x01;
        }) << false;
        QTest::newRow("version 6.4 needed, says the directory") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            zip[at.entry["xl/styles.xml"] + 6] = 64;
        }) << false;
        QTest::newRow("a data descriptor, says a local header") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            // Bit 3 of the local flags announces a data descriptor after the data.
            zip[at.local["xl/styles.xml"] + 6] |= 0x08;
        }) << false;
        QTest::newRow("local extra blocks that do not chain") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            const qsizetype local = at.local["xl/styles.xml"];
            QCOMPARE(littleEndian(zip, local + 28, 2), 20u);  // one zip64 block of 16 bytes
            // The block's length field at +2 becomes 18, so the block claims 22 bytes of a 20-byte
            // field.
            zip[local + 30 + littleEndian(zip, local + 26, 2) + 2] = 18;
        }) << false;
        // Both entry counts drop by one, and a byte halfway through the last listed member's data
        // is flipped, so a reader that trusts the count never reaches the damage.
        QTest::newRow("one entry fewer counted, the last one damaged") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            putLittleEndian(zip, at.end + 8, littleEndian(zip, at.end + 8, 2) - 1, 2);
            putLittleEndian(zip, at.end + 10, littleEndian(zip, at.end + 10, 2) - 1, 2);
            const qsizetype entry = at.entry[at.lastListed];
            zip[memberDataAt(zip, at.local[at.lastListed]) + littleEndian(zip, entry + 20, 4) / 2] ^= char(0xFF);
        }) << false;
        QTest::newRow("one entry fewer counted") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            putLittleEndian(zip, at.end + 8, littleEndian(zip, at.end + 8, 2) - 1, 2);
            putLittleEndian(zip, at.end + 10, littleEndian(zip, at.end + 10, 2) - 1, 2);
        }) << false;
        QTest::newRow("a directory size short of the walk") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            // One byte less than the directory's real size.
            putLittleEndian(zip, at.end + 12, littleEndian(zip, at.end + 12, 4) - 1, 4);
        }) << false;
        QTest::newRow("a directory offset before its first entry") << PackagePatch([](QByteArray& zip, const PackageLayout& at) {
            // The offset is one byte earlier and the size one byte larger, so the directory still
            // ends at the end record but starts before its first entry.
            putLittleEndian(zip, at.end + 16, littleEndian(zip, at.end + 16, 4) - 1, 4);
            putLittleEndian(zip, at.end + 12, littleEndian(zip, at.end + 12, 4) + 1, 4);
        }) << false;
    }

    void theReadBackCheckRefusesWhatUnzipRefuses()
    {
        QFETCH(PackagePatch, patch);
        QFETCH(bool, sound);
        // Each row patches a fresh export of the five fruits.
        QByteArray zip = fileContent(exported(path("fuzz.xlsx"), *fruitGrid()));
        if (patch)
            patch(zip, layoutOf(zip));
        const QString patched = path("patched.xlsx");
        writeContent(patched, zip);
        // countedWorkbookContent gives a value only for a package it accepts.
        QCOMPARE(countedWorkbookContent(patched, {"xl/worksheets/sheet1.xml", "sheetData"}).has_value(), sound);

        const QString unzip = QStandardPaths::findExecutable("unzip");
        if (unzip.isEmpty())
            QSKIP("unzip is not installed: the check was not compared with it");
        QProcess test;
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.start(unzip, {"-t", "-P", "no password", patched});  // an encrypted member must not prompt
        // Closing stdin lets any prompt read end of file instead of waiting.
        test.closeWriteChannel();
        QVERIFY(test.waitForFinished(60000));
        // unzip -t must agree with the check: exit 0 exactly for sound packages.
        QVERIFY2((test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0) == sound, test.readAll().constData());
    }

    // The sheet's rows in the package are, byte for byte, what libxlsxwriter wrote to its
    // row file: the count that the read-back check compares. Another version of the library
    // that used the file otherwise would fail here.
    void theRowFileHoldsTheSheetsRows_data()
    {
        QTest::addColumn<int>("rows");
        // With no rows the row file stays empty, and sheetData has no content.
        QTest::newRow("no row: an empty element") << 0;
        QTest::newRow("one row") << 1;
        // 3000 rows pass the row file's buffer, so the rows reach the file in more than one flush.
        QTest::newRow("rows beyond the file's buffer") << 3000;
    }

    void theRowFileHoldsTheSheetsRows()
    {
        QFETCH(int, rows);
        const QByteArray out = QFile::encodeName(path("rows.xlsx"));
        const QByteArray scratch = QFile::encodeName(folder.path());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // The temporary files go to the test folder, which cleanup empties.
        options.tmpdir = const_cast<char*>(scratch.constData());
        lxw_workbook* workbook = workbook_new_opt(out.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        SheetRowFile rowFile(sheet);
        for (int r = 0; r < rows; ++r) {
            worksheet_write_number(sheet, lxw_row_t(r), 0, r, nullptr);
            // XML must escape these characters, so the count covers escaped bytes.
            worksheet_write_string(sheet, lxw_row_t(r), 1, "a text with <, & and \"", nullptr);
        }
        const std::optional<quint64> written = rowFile.flushedBytes();
        QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
        QVERIFY(written);
        QCOMPARE(*written > 0, rows > 0);
        QCOMPARE(countedWorkbookContent(path("rows.xlsx"), {"xl/worksheets/sheet1.xml", "sheetData"}), written);
    }

    void textsThatFitACellAreWrittenWhole_data()
    {
        QTest::addColumn<QString>("text");
        // Exactly the 32767-character limit, in one-byte characters, in two-byte UTF-8 characters
        // and in surrogate pairs.
        QTest::newRow("32767 ASCII characters") << QString(32767, u'x');
        QTest::newRow("32767 two-byte characters") << QString(32767, u'ț');
        // 16383 pairs make 32766 UTF-16 units, and one 'x' brings them to 32767.
        QTest::newRow("32767 characters with pairs") << QString::fromUtf8("😀").repeated(16383) + u'x';
    }

    void textsThatFitACellAreWrittenWhole()
    {
        QFETCH(QString, text);
        // Empties the shared texts table so each row's text is the only one.
        sandbox::execute(db, "truncate texts");
        sandbox::execute(db, "insert into texts values ($1)", {text});
        PgQuery& q = openQuery({"select t from texts"}, {{"t", DataType::WideMemo}});
        DataGrid grid;
        showQuery(*grid.view(), q);
        const Workbook book = readWorkbook(exported(path("long.xlsx"), grid));
        QCOMPARE(book.rows.value(1), QStringList{"text:" + text});
    }

    // libxlsxwriter prints numbers with printf, which follows the C locale the
    // application took from the user's environment.
    void numbersSurviveALocaleWithADecimalComma()
    {
        QTemporaryDir locales;
        QProcess localedef;
        // Builds a Romanian locale, whose decimal separator is a comma, into a private folder.
        localedef.start("localedef", {"-i", "ro_RO", "-f", "UTF-8", locales.filePath("ro_RO.UTF-8")});
        if (!localedef.waitForFinished(120000) || localedef.exitCode() != 0)
            QSKIP("localedef cannot build ro_RO.UTF-8 here");
        auto grid = fruitGrid();
        QString written;
        {
            // The current C locale, put back after the export.
            const QByteArray previous = std::setlocale(LC_ALL, nullptr);
            qputenv("LOCPATH", QFile::encodeName(locales.path()));
            const auto restore = qScopeGuard([&] {
                std::setlocale(LC_ALL, previous.constData());
                qunsetenv("LOCPATH");
            });
            // Under a comma locale printf would write 0,2; the sheet must still hold 0.2.
            QVERIFY(std::setlocale(LC_ALL, "ro_RO.UTF-8"));
            // Loaded by now. glibc's newlocale, which the export calls, never frees its
            // copy of LOCPATH: a leak that leak detection would report.
            qunsetenv("LOCPATH");
            written = exported(path("comma.xlsx"), *grid);
        }
        const Workbook book = readWorkbook(written);
        QCOMPARE(book.rows.value(1), QStringList({"text:Apple", "text:pome", "number:0.2"}));
        // Widths pass through the same printing and must still read back as 90.
        QCOMPARE(book.widths.value("C"), 90);
    }

    // Failures while writing: the C library's stream reports them only when the
    // workbook is closed, which must not be taken for success. Where the workbook is made
    // in another folder than the file's, the message names that folder.
    void aWriteFailureIsReported_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message");
        // /dev/full opens, but every write to it fails with "No space left on device".
        QTest::newRow("made beside the file") << "/dev/Lines.xlsx"
                                              << "Cannot write file \"/dev/Lines.xlsx\". No space left on device";
        // The workbook is made in /dev for a target elsewhere, so the message adds the folder
        // where it was made.
        QTest::newRow("made in another folder") << "/home/ana/full.xlsx"
                                                << "Cannot write file \"/home/ana/full.xlsx\" in the folder \"/dev\", "
                                                   "where it is made first. No space left on device";
    }

    void aWriteFailureIsReported()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        auto grid = fruitGrid();
        QString error;
        try {
            // The third argument is where the workbook is made, apart from the target's name; both
            // rows make it at /dev/full.
            writeGridWorkbook(*grid->view()->controller(), fileName, "/dev/full");
        } catch (const Exception& e) {
            error = e.message();
        }
        QCOMPARE(error, message);
    }
};

QTEST_MAIN(WorkbookExportTest)
#include "test_workbook_export.moc"
