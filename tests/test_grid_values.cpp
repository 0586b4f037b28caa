/*
 * Checks, as a Qt Test case, how grid cells turn stored values into text and how that text turns
 * back into values. Before each slot, init builds a fresh grid over the vals table, which
 * initTestCase fills once with nulls, extreme floats, edge dates, infinities and a long memo.
 * openShownNumbers and openShownMoments replace that grid with one over a table they rebuild.
 * Shown text flows from controller()->displayText or the typedtext helpers into the filter row,
 * the Filter dialog or the cell's line editor. Each path is checked against the rows then shown or
 * the value the server stores. cleanup fails a slot that raised any message box.
 */
#include "app/Exception.h"
#include "db/PgQuery.h"
#include "db/TypedDate.h"
#include "db/TypedText.h"
#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "grid/GridFilterDialog.h"
#include "grid/GridModel.h"
#include "support/Connections.h"
#include "support/MessageCapture.h"
#include "support/QueryGrid.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <array>
#include <cfloat>
#include <cmath>
#include <optional>

// How a grid shows values: floats in the locale's general format with up to 15
// significant digits, dates in the locale's short date, nulls of every kind as nothing,
// NaN and infinities, the first and the last year, infinite dates, times to the
// microsecond, and a text of 100,000 characters, which is also edited in place; every
// number, date, date-time and Boolean shown reads back, in any locale, through the editor,
// the filter row and the Filter dialog alike.
class GridValuesTest : public QObject {
    Q_OBJECT

    enum Column { Id, Text, Memo, Flag, Number, Real, Day, Moment };

    // Name of the sandbox database made in initTestCase; every sandbox::execute and sandbox::query
    // goes to it directly, beside the grid's own query.
    QString db;
    // Opened once for the whole run; each query built by openGrid runs on it.
    std::unique_ptr<PgConnection> connection;
    // Replaced by each openGrid. Callers reset the grid before this pointer is reassigned, and
    // cleanup destroys the grid first, so no grid is left showing a destroyed query.
    std::unique_ptr<PgQuery> query;
    std::unique_ptr<DataGrid> grid;
    // Optional so that init can start a fresh capture and cleanup can end it, which confines the
    // messages collected to one slot.
    std::optional<MessageCapture> boxes;

    GridViewController* controller() { return grid->view()->controller(); }
    // Maps a 1-based vals id to a view index: id - 1 is the data row, because vals is read ordered
    // by id from 1 with no gaps, and displayRowOf turns that into the row the view shows. For
    // example, id 9 is data row 8.
    QModelIndex cell(int id, int column) { return grid->view()->model()->index(controller()->displayRowOf(id - 1), column); }

    // 99,999 'w' characters plus one character above Latin-1 make 100,000. Because that character
    // is last, any cut or narrowing of the text changes the compared result.
    static QString longText() { return QString(99999, QLatin1Char('w')) + QStringLiteral("\u0103"); }

    // One row of the shown table: a label for data-row names, the double written to column f and
    // the 64-bit integer written to column n.
    struct ShownNumber {
        const char* name;
        double real;
        qint64 integer;
    };
    // Row 0 is where the editor goes to post the row it leaves.
    static constexpr ShownNumber kShownNumbers[] = {
        {"first row", 0, 0},
        {"negative", -1234.5, -42},
        {"exponent", 1.23456789012346e17, 9223372036854775807},
        {"negative exponent", -6.02214076e-23, -9223372036854775807 - 1},
        {"subnormal", 2.2250738585072e-310, 7},
        {"smallest subnormal", 5e-324, -7},
        {"largest double", DBL_MAX, 1000000},
        {"next below the largest", 1.7976931348623155e308, 1000001},
        {"lowest double", -DBL_MAX, -1000000},
    };

    // A grid with one column per field over a new query, shown and open.
    void openGrid(const QString& name, const QStringList& sql, const QList<FieldDef>& fields)
    {
        // makeQuery builds the named query over the shared connection with these fields; assigning
        // it destroys the previous query.
        query = makeQuery(name, connection.get(), sql, fields);
        grid = std::make_unique<DataGrid>();
        // The view is bound to the query before open is called at the end.
        showQuery(*grid->view(), *query);
        // A shown, active window lets the F2, End and Up key clicks sent by QTest reach the
        // focused view and its editor.
        grid->resize(800, 400);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        // Opened last, after the view is attached and shown.
        query->open();
    }

    void openShownNumbers()
    {
        // The table is rebuilt on every data row, because each row may run under a different
        // default locale and posts change the stored values.
        sandbox::execute(db, "drop table if exists shown");
        sandbox::execute(db, "create table shown (id int, f double precision, n bigint)");
        // The id doubles as the index into kShownNumbers, so id 0 is the first-row entry.
        // QString::number ignores the locale, and 'g' with 17 digits writes each double exactly.
        // For example, 1.7976931348623155e308 stays distinct from DBL_MAX.
        for (int id = 0; id < int(std::size(kShownNumbers)); ++id) {
            sandbox::execute(db, "insert into shown values ($1, $2, $3)",
                             {QString::number(id), QString::number(kShownNumbers[id].real, 'g', 17), QString::number(kShownNumbers[id].integer)});
        }
        // The old grid goes before openGrid replaces the query it shows.
        grid.reset();
        openGrid("dsShown", {"select id, f, n from shown order by id"},
                 {{"id", DataType::Integer}, {"f", DataType::Float}, {"n", DataType::LargeInt}});
    }

    // Wall times that show to the minute, so that what is shown is the whole value: both
    // halves of the day, 29 February of "00", and years that two digits would not hold.
    struct ShownMoment {
        const char* name;
        QDate date;
        QTime time;
    };
    // The array's type is tied to this count, so listing more moments than this fails to compile.
    static constexpr int kShownMoments = 7;
    // Built anew on each call and indexed by row id; the tests use entries from id 1, and id 0 is
    // only the row that Up moves to.
    static std::array<ShownMoment, kShownMoments> shownMoments()
    {
        return {{{"first row", QDate(2025, 1, 1), QTime(0, 0)},
                 {"morning", QDate(2025, 5, 12), QTime(10, 20)},
                 {"evening", QDate(2025, 5, 12), QTime(22, 5)},
                 {"29 February 2000", QDate(2000, 2, 29), QTime(12, 0)},
                 {"year 1", QDate(1, 1, 1), QTime(0, 30)},
                 {"last year of a century", QDate(1999, 12, 31), QTime(23, 59)},
                 {"year 9999", QDate(9999, 12, 31), QTime(12, 59)}}};
    }

    // Moment::fromDate gives the microseconds at the date's midnight, and the time is added as
    // milliseconds times 1000. For example, 15:45 is 56,700,000 ms, which adds 56,700,000,000 µs.
    // Inside this class, Moment names the Column enumerator, so the type is written ::Moment.
    static QVariant wallMoment(QDate date, QTime time)
    {
        return QVariant::fromValue(::Moment{::Moment::fromDate(date).micros + qint64(time.msecsSinceStartOfDay()) * 1000});
    }

    void openShownMoments()
    {
        // Rebuilt on each data row for the same reasons as the shown table.
        sandbox::execute(db, "drop table if exists moments");
        sandbox::execute(db, "create table moments (id int, d date, ts timestamp, b boolean)");
        const auto moments = shownMoments();
        for (int id = 0; id < kShownMoments; ++id) {
            const QDate date = moments[std::size_t(id)].date;
            // The ts text is the ISO date plus " HH:mm", for example "2000-02-29 12:00". b
            // alternates by id: odd ids are true and even ids are false.
            sandbox::execute(db, "insert into moments values ($1, $2, $3, $4)",
                             {QString::number(id), date.toString(Qt::ISODate),
                              date.toString(Qt::ISODate) + moments[std::size_t(id)].time.toString(" HH:mm"), id % 2 ? "true" : "false"});
        }
        // The old grid goes before openGrid replaces the query it shows.
        grid.reset();
        openGrid("dsMoments", {"select id, d, ts, b from moments order by id"},
                 {{"id", DataType::Integer}, {"d", DataType::Date}, {"ts", DataType::DateTime}, {"b", DataType::Boolean}});
    }

    // The rows, unfiltered, whose cell in the column shows that text.
    QList<int> rowsShowing(int column, const QString& shown)
    {
        // Returns row indexes, not ids. In the shown and moments tables ids run 0, 1, 2 in query
        // order, so these match the ids that shownIds returns. It is called before any filter is
        // set.
        QList<int> rows;
        for (int row = 0; row < controller()->rowCount(); ++row) {
            if (controller()->displayText(row, column) == shown)
                rows << row;
        }
        return rows;
    }

    // The ids of the rows shown, in display order.
    QList<int> shownIds()
    {
        QList<int> ids;
        for (int r = 0; r < controller()->rowCount(); ++r)
            ids << controller()->value(controller()->row(r).dataRow, 0).toInt();
        return ids;
    }

private slots:
    void initTestCase()
    {
        // The expected texts in valuesAsShown assume Romanian: "," as the decimal point and
        // dd.MM.yyyy dates. cleanup sets it again because data-driven slots change the default.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        // The column order matches the Column enum: id, t, m, b, i, f, d, ts are columns 0 to 7.
        sandbox::execute(db, "create table vals (id int, t varchar(20), m text, b boolean, i integer, f double precision,"
                             " d date, ts timestamp)");
        // Row id 1 is null in every column but id; nullsOfEveryKindShowAsNothing reads it as data
        // row 0.
        sandbox::execute(db, "insert into vals (id) values (1)");
        // Ids 2 to 4 hold the float infinities and NaN, the first and last representable dates,
        // and a null timestamp.
        sandbox::execute(db, "insert into vals (id, f, d, ts) values (2, 'NaN', '0001-01-01', '0001-01-01 00:00:00'),"
                             " (3, 'Infinity', '9999-12-31', '9999-12-31 23:59:59.999'), (4, '-Infinity', '2025-05-12', null)");
        // The server computes 0.1 + 0.2 in double precision. Only ids 5 (true) and 6 (false) have
        // a non-null b, which booleanWordsAreReadAlike relies on.
        sandbox::execute(db, "insert into vals (id, t, b, i, f) values (5, 'ab', true, -42, 0.1 + 0.2), (6, '', false, 0, 1234567.891),"
                             " (7, null, null, null, 1e-20), (8, null, null, null, 123456789012345678)");
        // The long text goes as a bound parameter rather than inside the SQL.
        sandbox::execute(db, "insert into vals (id, m) values (9, $1)", {longText()});
        // Ids 10 to 12 give timesAreEditedWhole the date infinities and sub-second timestamps.
        sandbox::execute(db, "insert into vals (id, d, ts) values (10, '-infinity', 'infinity'),"
                             " (11, null, '2025-05-12 10:20:30.123456'), (12, null, '2025-05-12 10:20:30.5')");
    }

    void init()
    {
        // The capture starts before the grid opens, so boxes raised while opening also fail the
        // slot.
        boxes.emplace();
        // The WideString size 20 matches varchar(20) for t.
        openGrid("dsVals", {"select id, t, m, b, i, f, d, ts from vals order by id"},
                 {{"id", DataType::Integer}, {"t", DataType::WideString, 20}, {"m", DataType::WideMemo},
                  {"b", DataType::Boolean}, {"i", DataType::Integer}, {"f", DataType::Float},
                  {"d", DataType::Date}, {"ts", DataType::DateTime}});
    }

    void cleanup()
    {
        // The grid is destroyed before the query it shows.
        grid.reset();
        query.reset();
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        // The messages are copied out because resetting the optional destroys the capture.
        const QStringList shown = boxes->messages;
        boxes.reset();
        // Checked last, so that a failure here returns only after the grid and query are already
        // torn down.
        QCOMPARE(shown, QStringList());  // no value here makes an error box
    }

    void valuesAsShown_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        // The server's 0.30000000000000004 at 15 significant digits is 0.300000000000000, and
        // dropping trailing zeros leaves "0,3".
        QTest::newRow("float to 15 digits") << 5 << int(Real) << "0,3";
        QTest::newRow("float without thousands separators") << 6 << int(Real) << "1234567,891";
        // The exponent -20 is below -4, so 1e-20 takes the exponent form, while 1234567.891 above
        // stays plain.
        QTest::newRow("tiny float") << 7 << int(Real) << "1E-20";
        // 123456789012345678 rounds at 15 digits to 1.23456789012346, and its exponent 17 is at
        // least 15, so the exponent form is used.
        QTest::newRow("float beyond 15 digits") << 8 << int(Real) << "1,23456789012346E+17";
        QTest::newRow("NaN") << 2 << int(Real) << "nan";
        QTest::newRow("infinity") << 3 << int(Real) << "inf";
        QTest::newRow("minus infinity") << 4 << int(Real) << "-inf";
        QTest::newRow("year 1") << 2 << int(Day) << "01.01.0001";
        QTest::newRow("year 9999") << 3 << int(Day) << "31.12.9999";
        QTest::newRow("date and time in year 1") << 2 << int(Moment) << "01.01.0001 00:00";
        QTest::newRow("last minute of year 9999") << 3 << int(Moment) << "31.12.9999 23:59";
        // Infinite dates show the server's own words rather than a date.
        QTest::newRow("date at minus infinity") << 10 << int(Day) << "-infinity";
        QTest::newRow("date and time at infinity") << 10 << int(Moment) << "infinity";
        QTest::newRow("integer") << 5 << int(Number) << "-42";
        QTest::newRow("text") << 5 << int(Text) << "ab";
        QTest::newRow("empty text") << 6 << int(Text) << "";
    }

    void valuesAsShown()
    {
        QFETCH(int, id);
        QFETCH(int, column);
        // controller()->displayText takes the data row, while the model is asked at the display
        // row that cell maps to; both must give the same text.
        QTEST(controller()->displayText(id - 1, column), "text");
        QTEST(cell(id, column).data(Qt::DisplayRole).toString(), "text");
    }

    // Whatever the grid shows for a number reads back as a number that shows the same:
    // typed into the filter row, which then keeps the rows that show that text, and typed
    // into the cell's editor and posted. The editor's own text reads back exactly.
    void shownNumbersReadBack_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("id");
        // 7 locales times 8 entries (id 0 is skipped) give 56 data rows.
        for (const char* locale : {"ro_RO", "en_US", "de_DE", "sv_SE", "he_IL", "ar_EG", "fa_IR"}) {
            for (int id = 1; id < int(std::size(kShownNumbers)); ++id)
                QTest::addRow("%s %s", locale, kShownNumbers[id].name) << QString(locale) << id;
        }
    }

    void shownNumbersReadBack()
    {
        QFETCH(QString, locale);
        QFETCH(int, id);
        // Set before openShownNumbers, so the new grid shows and reads text in this locale.
        QLocale::setDefault(QLocale(locale));
        openShownNumbers();
        GridTableView* view = grid->view();
        // In the shown grid, column 0 is id; f and n name the columns for the SQL read-back below.
        for (const auto& [column, field] : {std::pair(1, "f"), std::pair(2, "n")}) {
            // The id is also the data row here, because ids start at 0.
            const QString shown = controller()->displayText(id, column);
            const QList<int> showingIt = rowsShowing(column, shown);
            // Several stored values can show the same text. For example, DBL_MAX and
            // 1.7976931348623155e308 both round at 15 digits to 1.79769313486232E+308, so the
            // filter must keep both rows.
            controller()->setFilterText(column, shown);
            QCOMPARE(shownIds(), showingIt);
            // Cleared so that index(id, column) below addresses the row with this id again.
            controller()->setFilterText(column, QString());

            view->setFocus();
            view->setCurrentIndex(view->model()->index(id, column));
            QTest::keyClick(view, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(view->gridDelegate()->openEditor());
            QVERIFY(editor);
            // The editor shows more than the 15-digit cell text. Read with the column's storage
            // class, its text must give exactly the stored value, compared through toString.
            const std::optional<QVariant> edited = typedtext::read(editor->text(), controller()->columnStorage(column));
            QVERIFY2(edited, qPrintable(editor->text()));
            QCOMPARE(edited->toString(), controller()->value(id, column).toString());

            editor->setText(shown);
            // Up leaves the row and posts it; Browse state means the post went through and no edit
            // is pending.
            QTest::keyClick(editor, Qt::Key_Up);
            QCOMPARE(query->state(), PgQuery::State::Browse);
            // Read straight from the server, beside the grid's own cached row.
            const QString stored = sandbox::query(db, QStringLiteral("select %1 from shown where id = %2").arg(field).arg(id)).first().first();
            const QVariant storedValue = column == 1 ? QVariant(stored.toDouble()) : QVariant(stored.toLongLong());
            // The posted text need not restore the exact double, only a value that shows the same
            // text.
            QCOMPARE(typedtext::shown(storedValue), shown);
        }
    }

    // The same for every locale Qt has, through the grid's own text of each number.
    void shownNumbersReadBackInEveryLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        // One data row per locale Qt knows, matched with any language, script and territory.
        for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            QTest::addRow("%s", qPrintable(locale.name())) << locale;
    }

    void shownNumbersReadBackInEveryLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        for (const ShownNumber& number : kShownNumbers) {
            for (const QVariant& value : {QVariant(number.real), QVariant(number.integer)}) {
                // A qint64 variant is not Double, so the integer of each entry is read back as
                // Integer storage.
                const StorageClass storage = value.typeId() == QMetaType::Double ? StorageClass::Float : StorageClass::Integer;
                const QString shown = typedtext::shown(value);
                // The shown text must read back to a value that shows identically.
                const std::optional<QVariant> read = typedtext::read(shown, storage);
                QVERIFY2(read, qPrintable(shown));
                QCOMPARE(typedtext::shown(*read), shown);
                // The editable text must read back to exactly the original value.
                const QString edited = typedtext::editable(value);
                const std::optional<QVariant> exact = typedtext::read(edited, storage);
                QVERIFY2(exact, qPrintable(edited));
                QCOMPARE(exact->toString(), value.toString());
            }
        }
    }

    // Where the locale groups digits with ".", a typed "." is refused, as its users would
    // read "1.500" as one thousand five hundred; the message shows the locale's own forms
    // of the numbers it may have meant. Elsewhere "." is a decimal point.
    void typedNumbersWhereThePointGroups_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("storage");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value");  // invalid when refused
        QTest::addColumn<QString>("message");
        // The storage class travels as an int column and is cast back in the test.
        const int real = int(StorageClass::Float);
        const int integer = int(StorageClass::Integer);
        // Romanian groups digits with ".", so "1.500" is refused and both readings are offered in
        // the locale's forms.
        QTest::newRow("ro_RO 1.500") << "ro_RO" << real << "1.500" << QVariant() << "'1.500' is not a valid number here: type 1500 or 1,5";
        QTest::newRow("ro_RO 1,5") << "ro_RO" << real << "1,5" << QVariant(1.5) << "";
        QTest::newRow("ro_RO grouped") << "ro_RO" << real << "1.234,5" << QVariant() << "'1.234,5' is not a valid number here: type 1234,5";
        QTest::newRow("de_DE 1.500") << "de_DE" << real << "1.500" << QVariant() << "'1.500' is not a valid number here: type 1500 or 1,5";
        QTest::newRow("de_DE 1,5") << "de_DE" << real << "1,5" << QVariant(1.5) << "";
        // With Integer storage only the whole reading, 1500, is offered.
        QTest::newRow("de_DE whole 1.500") << "de_DE" << integer << "1.500" << QVariant() << "'1.500' is not a valid number here: type 1500";
        QTest::newRow("en_US 1.5") << "en_US" << real << "1.5" << QVariant(1.5) << "";
        // en_US groups with ",", yet "1,500" gets only the plain refusal.
        QTest::newRow("en_US 1,500") << "en_US" << real << "1,500" << QVariant() << "'1,500' is not a valid floating point value";
        QTest::newRow("sv_SE 1.5") << "sv_SE" << real << "1.5" << QVariant(1.5) << "";
        QTest::newRow("ar_EG 1.5") << "ar_EG" << real << "1.5" << QVariant(1.5) << "";
        QTest::newRow("ar_EG native") << "ar_EG" << real << "\u0661\u066B\u0665" << QVariant(1.5) << "";
        QTest::newRow("da_DK 1.500") << "da_DK" << real << "1.500" << QVariant() << "'1.500' is not a valid number here: type 1500 or 1,5";
    }

    void typedNumbersWhereThePointGroups()
    {
        QFETCH(QString, locale);
        QFETCH(int, storage);
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QLocale::setDefault(QLocale(locale));
        QString message;
        QVariant read;
        try {
            // readOrThrow throws EDatabaseError on refusal; message then holds its text, and read
            // stays an invalid QVariant.
            read = typedtext::readOrThrow(typed, StorageClass(storage));
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        QTEST(message, "message");
        QCOMPARE(read, value);
        // The non-throwing read must agree, giving an empty optional exactly when readOrThrow
        // throws.
        QCOMPARE(typedtext::read(typed, StorageClass(storage)).has_value(), value.isValid());
    }

    // Whatever is shown for a date, a date-time, a time of day or a Boolean reads back as
    // the same value, in every locale Qt has; so does an editor's text, and a time of day
    // typed alone as the locale writes it.
    void shownValuesReadBackInEveryLocale_data()
    {
        // Uses the same one-row-per-locale data as the number test.
        shownNumbersReadBackInEveryLocale_data();
    }

    void shownValuesReadBackInEveryLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        // The test expects a time typed alone to read as this same moment, dated 30 December 1899.
        const QVariant timeOfDay = wallMoment(QDate(1899, 12, 30), QTime(15, 45));
        QList<std::pair<QVariant, StorageClass>> values{{true, StorageClass::Boolean}, {false, StorageClass::Boolean},
                                                        {timeOfDay, StorageClass::DateTime}};
        // Adds the plain date and the date-time of every moment, the first row included.
        for (const ShownMoment& moment : shownMoments()) {
            values.append({QVariant(moment.date), StorageClass::Date});
            values.append({wallMoment(moment.date, moment.time), StorageClass::DateTime});
        }
        for (const auto& [value, storage] : values) {
            // Both the cell text and the editor text must read back to a value equal to the
            // original.
            for (const QString& text : {typedtext::shown(value), typedtext::editable(value)}) {
                const std::optional<QVariant> read = typedtext::read(text, storage);
                QVERIFY2(read && *read == value, qPrintable(text));
            }
        }
        // The time in this locale's short format, as a user would type it alone.
        const QString time = locale.toString(QTime(15, 45), QLocale::ShortFormat);
        const std::optional<::Moment> read = typedDateTime(time);
        QVERIFY2(read && QVariant::fromValue(*read) == timeOfDay, qPrintable(time));
    }

    // The same through the grid: a shown date, date-time or Boolean typed into the filter
    // row or the Filter dialog keeps the rows that show that text, and typed into the cell's
    // editor and posted, writes the value shown.
    void shownValuesReadBackThroughTheGrid_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("id");
        // 9 locales times 6 moments (id 0 is skipped) give 54 data rows.
        for (const char* locale : {"ro_RO", "en_US", "de_DE", "ar_EG", "fa_IR", "ko_KR", "bg_BG", "ee_GH", "fr_CA"}) {
            for (int id = 1; id < kShownMoments; ++id)
                QTest::addRow("%s %s", locale, shownMoments()[std::size_t(id)].name) << QString(locale) << id;
        }
    }

    void shownValuesReadBackThroughTheGrid()
    {
        QFETCH(QString, locale);
        QFETCH(int, id);
        QLocale::setDefault(QLocale(locale));
        // Opened after the locale is set, so the grid formats in it.
        openShownMoments();
        const ShownMoment moment = shownMoments()[std::size_t(id)];
        GridTableView* view = grid->view();
        // Columns 1 to 3 are d, ts and b; the field name also forms the dialog's "filter_" widget
        // name.
        for (const auto& [column, field] : {std::pair(1, "d"), std::pair(2, "ts"), std::pair(3, "b")}) {
            const QString shown = controller()->displayText(id, column);
            const QList<int> showingIt = rowsShowing(column, shown);
            controller()->setFilterText(column, shown);
            // filtered() must be true, meaning the filter row took the text rather than ignoring
            // it.
            QVERIFY2(controller()->filtered(), qPrintable(shown));
            QCOMPARE(shownIds(), showingIt);
            controller()->clearFilter();

            // A dialog over the same controller. A Boolean field gets a combo box, chosen by its
            // shown text, while other fields get a line edit filled with the text.
            GridFilterDialog dialog(controller(), grid.get());
            auto* editor = dialog.findChild<QWidget*>(QStringLiteral("filter_") + field);
            if (auto* choices = qobject_cast<QComboBox*>(editor))
                choices->setCurrentIndex(choices->findText(shown));
            else
                qobject_cast<QLineEdit*>(editor)->setText(shown);
            // accept applies the dialog's filter to the controller.
            dialog.accept();
            QCOMPARE(shownIds(), showingIt);
            controller()->clearFilter();

            if (column == 3)
                continue;  // a check box, not a text
            view->setFocus();
            view->setCurrentIndex(view->model()->index(id, column));
            QTest::keyClick(view, Qt::Key_F2);
            auto* line = qobject_cast<QLineEdit*>(view->gridDelegate()->openEditor());
            QVERIFY(line);
            line->setText(shown);
            QTest::keyClick(line, Qt::Key_Up);
            QCOMPARE(query->state(), PgQuery::State::Browse);
            // The ::text cast gives the server's own text, which includes seconds.
            const QString stored = sandbox::query(db, QStringLiteral("select %1::text from moments where id = %2").arg(field).arg(id)).first().first();
            const QString date = moment.date.toString(Qt::ISODate);
            // The moments hold whole minutes, so the shown text carries the whole value. For
            // example, id 3 must store "2000-02-29 12:00:00".
            QCOMPARE(stored, column == 1 ? date : date + moment.time.toString(" HH:mm:ss"));
        }
    }

    // A Boolean is read from the same words everywhere: in the cell's field and in the
    // filter row, in any letter case and any locale.
    void booleanWordsAreReadAlike_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value");  // invalid when refused
        QTest::newRow("true") << "ro_RO" << "true" << QVariant(true);
        QTest::newRow("True as shown") << "de_DE" << "True" << QVariant(true);
        QTest::newRow("YES") << "en_US" << "YES" << QVariant(true);
        QTest::newRow("1") << "ro_RO" << "1" << QVariant(true);
        QTest::newRow("false") << "fa_IR" << " false " << QVariant(false);
        QTest::newRow("no") << "ro_RO" << "No" << QVariant(false);
        QTest::newRow("0") << "en_US" << "0" << QVariant(false);
        QTest::newRow("a word of the locale") << "de_DE" << "ja" << QVariant();
        QTest::newRow("y") << "en_US" << "y" << QVariant();
    }

    void booleanWordsAreReadAlike()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QLocale::setDefault(QLocale(locale));
        QString refusal;
        try {
            // Setting b from text either stores the Boolean read from that word or throws
            // EDatabaseError with the refusal.
            query->setRecNo(0);
            query->fieldByName("b").setValue(typed);
            QCOMPARE(query->fieldByName("b").value(), value);
        } catch (const EDatabaseError& e) {
            refusal = e.message();
        }
        // The edit is cancelled in both outcomes, so the filter step below sees unchanged data.
        query->cancel();
        // The refusal quotes the typed text trimmed; for example, "ja" gives "'ja' is not a valid
        // boolean value".
        QCOMPARE(refusal, value.isValid() ? QString() : QString("'%1' is not a valid boolean value").arg(typed.trimmed()));

        controller()->setFilterText(Flag, typed);
        QList<int> ids;
        for (int r = 0; r < controller()->rowCount(); ++r)
            ids << controller()->value(controller()->row(r).dataRow, Id).toInt();
        // Only ids 5 and 6 have a non-null b, so true keeps id 5 alone, false keeps id 6 alone,
        // and a refused word keeps no row.
        const QList<int> expected = !value.isValid() ? QList<int>{} : value.toBool() ? QList<int>{5} : QList<int>{6};
        QCOMPARE(ids, expected);
    }

    void nullsOfEveryKindShowAsNothing()
    {
        // Data row 0 is id 1, which is null from Text through Moment.
        for (int column = Text; column <= Moment; ++column) {
            QVERIFY(controller()->value(0, column).isNull());
            QCOMPARE(controller()->displayText(0, column), QString());
        }
        // A null Boolean shows as partially checked, unlike false, which shows unchecked.
        QCOMPARE(cell(1, Flag).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        QCOMPARE(cell(5, Flag).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(cell(6, Flag).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // grab paints the widget into a pixmap without showing it on screen.
        grid->grab();  // painting every kind, nulls included, must not crash
    }

    // An editor shows every digit of the time and the server's words for the infinities,
    // and what is typed there is written as typed.
    void timesAreEditedWhole_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The editor shows all six fraction digits. The typed text uses the Romanian "," before
        // the fraction, yet it is stored with ".".
        QTest::newRow("microseconds") << 11 << int(Moment) << "12.05.2025 10:20:30.123456" << "13.05.2025 08:00:00,000042"
                                      << "2025-05-13 08:00:00.000042";
        // A typed "-Infinity" is stored as the server's lowercase word.
        QTest::newRow("milliseconds") << 12 << int(Moment) << "12.05.2025 10:20:30.500" << "-Infinity" << "-infinity";
        QTest::newRow("date and time at infinity") << 10 << int(Moment) << "infinity" << "01.01.2000 00:00:00.000001"
                                                   << "2000-01-01 00:00:00.000001";
        QTest::newRow("date at minus infinity") << 10 << int(Day) << "-infinity" << "infinity" << "infinity";
    }

    void timesAreEditedWhole()
    {
        QFETCH(int, id);
        QFETCH(int, column);
        GridTableView* view = grid->view();
        view->setFocus();
        view->setCurrentIndex(cell(id, column));
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(view->gridDelegate()->openEditor());
        QVERIFY(editor);
        QTEST(editor->text(), "shown");
        // Selected so the keys typed next replace the whole text.
        editor->selectAll();
        QFETCH(QString, typed);
        // The keys are typed one by one, as a user would type them, rather than set in a single
        // call.
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Up);
        // Day reads d; every other column here reads ts.
        const QString stored = sandbox::query(db, QString("select %1::text from vals where id = %2").arg(column == Day ? "d" : "ts").arg(id)).first().first();
        QTEST(stored, "stored");
    }

    void aLongTextIsShownAndEditedWhole()
    {
        // displayText gives the whole memo, while the model's DisplayRole cuts it to
        // kShownTextLength characters; both address id 9, as data row 8 and through cell.
        QCOMPARE(controller()->displayText(8, Memo), longText());
        QCOMPARE(cell(9, Memo).data(Qt::DisplayRole).toString(), longText().left(GridModel::kShownTextLength));
        grid->grab();  // painting the long text must not crash

        GridTableView* view = grid->view();
        view->setFocus();
        view->setCurrentIndex(cell(9, Memo));
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(view->gridDelegate()->openEditor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), longText());
        // End then 'Z' appends to the full text, and Up posts it.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, 'Z');
        QTest::keyClick(editor, Qt::Key_Up);
        const QStringList stored = sandbox::query(db, "select m from vals where id = 9").first();
        // The server must hold all 100,001 characters.
        QCOMPARE(stored.first(), longText() + "Z");
    }
};

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(GridValuesTest)
#include "test_grid_values.moc"
