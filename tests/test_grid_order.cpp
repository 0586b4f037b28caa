/*
 * Tests how GridViewController sorts and groups the eight rows of the goods table, which
 * initTestCase builds once. init gives each test a new query and controller, so every test starts
 * unsorted, ungrouped and unfiltered, in id order. shown() turns the display rows into group
 * captions and ids. wordRows runs a short-lived view over a one-word table under a chosen locale.
 * The many-row tests compare the view's order with the server's order by over the same table.
 */
#include "db/PgQuery.h"
#include "grid/GridViewController.h"
#include "support/Connections.h"
#include "support/QueryGrid.h"
#include "support/Sandbox.h"

#include <QScopeGuard>
#include <QTest>

#include <functional>

// Sorting and grouping a grid view: nulls first, NaN below every number, letter case
// neither orders nor splits groups, equal values keep the dataset's order; group rows
// show the column, the value and the row count, start collapsed and expand one by one,
// and follow the filter.
class GridOrderTest : public QObject {
    Q_OBJECT

    enum Column { Id, Name, Category, Quantity, Day };

    // Name of the sandbox database shared by every test; the extra tables are made with "if not
    // exists", so each data row of a data-driven test reuses the table the first row made.
    QString db;
    std::unique_ptr<PgConnection> connection;
    std::unique_ptr<PgQuery> query;
    // Replaced in init before each test, so the sort, groups, expansion and filter one test sets
    // never reach the next.
    std::unique_ptr<GridViewController> controller;

    // Each display row: a group row's text, or a data row's id.
    QStringList shown()
    {
        QStringList rows;
        for (int r = 0; r < controller->rowCount(); ++r) {
            const GridViewController::Row row = controller->row(r);
            // groupRowText takes the display row, while displayText takes the dataset row the
            // display row points to; once sorted or grouped the two differ.
            rows << (row.isGroup ? controller->groupRowText(r) : controller->displayText(row.dataRow, Id));
        }
        return rows;
    }

    int displayRowOfGroup(const QString& text)
    {
        // Gives -1 when no display row reads `text`. A caption carries its row count, so after a
        // filter changes a count the caller must pass the new caption.
        return int(shown().indexOf(text));
    }

    // The display rows (group rows' texts, words) of a view over the words of `table`, in
    // id order, under `locale`, once `arrange` has sorted or grouped it.
    QStringList wordRows(const QString& table, const QString& locale, const std::function<void(GridViewController&)>& arrange)
    {
        // Set before the query and view are built and reset to C at the end, since other tests
        // expect the C locale; arrange holds no checks that could return early and skip the reset.
        QLocale::setDefault(QLocale(locale));
        const auto words = makeQuery("dsWords", connection.get(), {"select word from " + table + " order by id"},
                                     {{"word", DataType::WideMemo}});
        GridViewController view;
        // The query selects only word, so the view's one column is 0; id serves only the order by
        // that fixes the dataset order.
        showQuery(view, *words);
        words->open();
        arrange(view);
        QStringList rows;
        for (int r = 0; r < view.rowCount(); ++r)
            rows << (view.row(r).isGroup ? view.groupRowText(r) : view.displayText(view.row(r).dataRow, 0));
        QLocale::setDefault(QLocale::c());
        return rows;
    }

private slots:
    void initTestCase()
    {
        // The C locale gives the default number and date formats and the byte order of text; the
        // captions below, such as "1 Jan 2025", depend on it.
        QLocale::setDefault(QLocale::c());
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        sandbox::execute(db, "create table goods (id int, name text, cat varchar(10), qty double precision, day date)");
        // The rows hold names that differ only in letter case, a null name, B and b categories,
        // NaN, both infinities, -0 beside 0, a null quantity, and dates in years 1 and 9999 beside
        // a null.
        sandbox::execute(db, "insert into goods values"
                             " (0, 'pear', 'B', 2, '2025-01-02'), (1, 'Apple', 'A', 'NaN', '2025-01-01'),"
                             " (2, 'banana', 'b', '-Infinity', null), (3, 'apple', 'A', 10, '0001-01-01'),"
                             " (4, null, 'C', 'Infinity', '9999-12-31'), (5, 'Cherry', null, null, '2025-01-01'),"
                             " (6, 'apple', 'B', '-0', '2025-01-02'), (7, 'pear', 'A', 0, '2025-01-01')");
    }

    void init()
    {
        query = makeQuery("dsGoods", connection.get(), {"select id, name, cat, qty, day from goods order by id"},
                          {{"id", DataType::Integer}, {"name", DataType::WideMemo}, {"cat", DataType::WideString, 10},
                           {"qty", DataType::Float}, {"day", DataType::Date}});
        controller = std::make_unique<GridViewController>();
        showQuery(*controller, *query);
        // Opened after showQuery, so the controller sees the data arrive through the query it is
        // bound to.
        query->open();
    }

    void sorting_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("rows");
        // Worked through: null 4, then Apple 1, apple 3 and apple 6 as equals in id order, banana
        // 2, Cherry 5, and pear 0 before pear 7.
        QTest::newRow("text ignores case, equal values keep their order")
            << int(Name) << int(Qt::AscendingOrder) << QStringList{"4", "1", "3", "6", "2", "5", "0", "7"};
        QTest::newRow("text descending, nulls last")
            << int(Name) << int(Qt::DescendingOrder) << QStringList{"0", "7", "5", "2", "1", "3", "6", "4"};
        // Ascending: null 5, NaN 1, -inf 2, then -0 in row 6 and 0 in row 7 as equals in id order,
        // 2 in row 0, 10 in row 3, inf 4. Descending reverses the values, but 6 still comes before
        // 7 as equals.
        QTest::newRow("floats: null, NaN, -inf, -0 equal to 0, inf")
            << int(Quantity) << int(Qt::AscendingOrder) << QStringList{"5", "1", "2", "6", "7", "0", "3", "4"};
        QTest::newRow("floats descending")
            << int(Quantity) << int(Qt::DescendingOrder) << QStringList{"4", "3", "0", "6", "7", "2", "1", "5"};
        // Null 2, year 1 in row 3, 1 Jan 2025 in rows 1, 5 and 7, 2 Jan 2025 in rows 0 and 6, then
        // 9999 in row 4.
        QTest::newRow("dates from year 1 to 9999")
            << int(Day) << int(Qt::AscendingOrder) << QStringList{"2", "3", "1", "5", "7", "0", "6", "4"};
        QTest::newRow("integers descending")
            << int(Id) << int(Qt::DescendingOrder) << QStringList{"7", "6", "5", "4", "3", "2", "1", "0"};
    }

    void sorting()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        controller->setSort(column, Qt::SortOrder(order));
        QTEST(shown(), "rows");
        // Column -1 clears the sort, and the rows go back to the dataset's id order.
        controller->setSort(-1, Qt::AscendingOrder);
        QCOMPARE(shown(), QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
    }

    // Thousands of rows take the radix path; the server's order by is the reference:
    // under the C locale, text by its case-folded bytes; under Romanian, Romanian words in
    // upper, lower and mixed case by the server's ICU collation that ignores case.
    void manyRowsSortLikeTheServer_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("orderBy");
        const int text = int(DataType::WideMemo);
        // In PostgreSQL false sorts before true, so "qty is not null" puts nulls first and "qty <>
        // 'NaN'" puts NaN next, because the server otherwise ranks NaN above every number. The
        // final id keeps equal values in dataset order.
        QTest::newRow("floats") << "C" << "many" << "qty" << int(DataType::Float) << int(Qt::AscendingOrder) << "qty is not null, qty <> 'NaN', qty, id";
        QTest::newRow("floats descending") << "C" << "many" << "qty" << int(DataType::Float) << int(Qt::DescendingOrder) << "qty is null, qty = 'NaN', qty desc, id";
        // lower(...) collate "C" orders by the bytes of the lower-cased text, the order the view
        // uses under the C locale.
        QTest::newRow("texts sharing long prefixes") << "C" << "many" << "name" << text << int(Qt::AscendingOrder) << "name is not null, lower(name) collate \"C\", id";
        QTest::newRow("texts descending") << "C" << "many" << "name" << text << int(Qt::DescendingOrder) << "name is null, lower(name) collate \"C\" desc, id";
        QTest::newRow("dates") << "C" << "many" << "day" << int(DataType::Date) << int(Qt::AscendingOrder) << "day is not null, day, id";
        // ro_no_case is the collation made in the test below: Romanian order with case ignored.
        QTest::newRow("Romanian words") << "ro_RO" << "many_words" << "word" << text << int(Qt::AscendingOrder) << "word is not null, word collate ro_no_case, id";
        QTest::newRow("Romanian words descending") << "ro_RO" << "many_words" << "word" << text << int(Qt::DescendingOrder) << "word is null, word collate ro_no_case desc, id";
    }

    void manyRowsSortLikeTheServer()
    {
        QFETCH(QString, locale);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, type);
        QFETCH(int, order);
        QFETCH(QString, orderBy);
        // Name is null on every 97th row and otherwise one prefix in three letter cases with a
        // four-digit number. Quantity is null on every 89th row, NaN on every 83rd, and otherwise
        // one of 2001 sevenths from about -142.9 to 142.9. Day is null on every 71st row. Equal
        // values are many, so the id tie-break is tested.
        sandbox::execute(db, "create table if not exists many as select g as id,"
                             " case when g % 97 = 0 then null else (array['item ', 'ITEM ', 'Item '])[1 + g % 3]"
                             "   || lpad(((g * 31) % 500)::text, 4, '0') || (array['', ' a', ' B'])[1 + g % 3 ] end as name,"
                             " case when g % 89 = 0 then null when g % 83 = 0 then 'NaN'::float8"
                             "   else ((g * 7919) % 2001 - 1000) / 7.0 end as qty,"
                             " case when g % 71 = 0 then null else date '2000-01-01' + (g * 13) % 400 end as day"
                             " from generate_series(0, 9999) g");
        // ICU strength level 2 compares letters and accents but not case, and PostgreSQL accepts a
        // collation that does not tell case apart only when it is marked deterministic = false.
        sandbox::execute(db, "create collation if not exists ro_no_case (provider = icu, locale = 'ro-u-ks-level2', deterministic = false)");
        sandbox::execute(db, "create table if not exists many_words as select g as id,"
                             " case when g % 97 = 0 then null else (array['Țară ', 'ȚARĂ ', 'țară ', 'Sare ', 'șa ', 'Îmi ', 'ac ', 'Ăla '])[1 + g % 8]"
                             "   || lpad(((g / 8 * 31) % 500)::text, 4, '0') || (array['', ' ă', ' Â', ' a'])[1 + g / 8 % 4] end as word"
                             " from generate_series(0, 9999) g");
        QLocale::setDefault(QLocale(locale));
        // A failed QCOMPARE returns from the test function; the guard still puts the C locale back
        // for the tests after it.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        const auto many = makeQuery("dsMany", connection.get(), {"select id, " + field + " from " + table + " order by id"},
                                    {{"id", DataType::Integer}, {field, DataType(type)}});
        GridViewController view;
        showQuery(view, *many);
        many->open();
        // Column 1 is the tested field, because id is selected first as column 0.
        view.setSort(1, Qt::SortOrder(order));
        QStringList ids;
        for (int r = 0; r < view.rowCount(); ++r)
            ids << view.displayText(view.row(r).dataRow, 0);
        QStringList expected;
        for (const QStringList& row : sandbox::query(db, "select id from " + table + " order by " + orderBy))
            expected << row.first();
        // The ids are compared as text: the view's display text of column 0 against the server's
        // rows read as strings.
        QCOMPARE(ids, expected);
    }

    // Letters with diacritics take their place in the user's language; the C locale
    // keeps the byte order of the case-folded text.
    void textOrdersAsTheLanguageDoes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("group");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("rows");
        // Romanian orders a, ă, â, i, î, s, ș, t, ț, so Ață comes before Ăla, and Mac, Măr and
        // Mâine follow that order. Sare and SARE, Tei and tei are equal and keep their ids, 3
        // before 10 and 4 before 11, in both directions.
        QTest::newRow("Romanian")
            << "ro_RO" << false << int(Qt::AscendingOrder)
            << QStringList{"Acadea", "Ardei", "Ață", "Ăla", "Iaurt", "Înghețată", "Mac", "Măr", "Mâine",
                           "Sare", "SARE", "Ștergător", "Tei", "tei", "țelină", "Zmeura"};
        QTest::newRow("Romanian descending")
            << "ro_RO" << false << int(Qt::DescendingOrder)
            << QStringList{"Zmeura", "țelină", "Tei", "tei", "Ștergător", "Sare", "SARE", "Mâine", "Măr", "Mac",
                           "Înghețată", "Iaurt", "Ăla", "Ață", "Ardei", "Acadea"};
        QTest::newRow("Romanian groups")
            << "ro_RO" << true << int(Qt::AscendingOrder)
            << QStringList{"word: Acadea (1 row)", "word: Ardei (1 row)", "word: Ață (1 row)", "word: Ăla (1 row)",
                           "word: Iaurt (1 row)", "word: Înghețată (1 row)", "word: Mac (1 row)", "word: Măr (1 row)",
                           "word: Mâine (1 row)", "word: Sare (2 rows)", "word: Ștergător (1 row)", "word: Tei (2 rows)",
                           "word: țelină (1 row)", "word: Zmeura (1 row)"};
        // Under C the lower-cased UTF-8 bytes decide: â (C3 A2) comes before ă (C4 83), so Mâine
        // precedes Măr. Î, Ă, Ș and ț all start with bytes above z, so they come last in that
        // order.
        QTest::newRow("C")
            << "C" << false << int(Qt::AscendingOrder)
            << QStringList{"Acadea", "Ardei", "Ață", "Iaurt", "Mac", "Mâine", "Măr", "Sare", "SARE", "Tei", "tei",
                           "Zmeura", "Înghețată", "Ăla", "Ștergător", "țelină"};
        QTest::newRow("C groups")
            << "C" << true << int(Qt::AscendingOrder)
            << QStringList{"word: Acadea (1 row)", "word: Ardei (1 row)", "word: Ață (1 row)", "word: Iaurt (1 row)",
                           "word: Mac (1 row)", "word: Mâine (1 row)", "word: Măr (1 row)", "word: Sare (2 rows)",
                           "word: Tei (2 rows)", "word: Zmeura (1 row)", "word: Înghețată (1 row)", "word: Ăla (1 row)",
                           "word: Ștergător (1 row)", "word: țelină (1 row)"};
    }

    void textOrdersAsTheLanguageDoes()
    {
        QFETCH(QString, locale);
        QFETCH(bool, group);
        QFETCH(int, order);
        // with ordinality numbers the array's elements, and that number is the id the view's
        // dataset is ordered by.
        sandbox::execute(db, "create table if not exists words as select * from unnest(array['Zmeura', 'Ștergător', 'Sare', 'Tei',"
                             " 'Ardei', 'țelină', 'Înghețată', 'Iaurt', 'Ață', 'SARE', 'tei', 'Acadea', 'Ăla', 'Mac', 'Măr', 'Mâine'])"
                             " with ordinality as w(word, id)");
        QTEST(wordRows("words", locale,
                       [&](GridViewController& view) {
                           if (group)
                               view.setGroupColumns({0});
                           else
                               view.setSort(0, Qt::SortOrder(order));
                       }),
              "rows");
    }

    // Words that differ only by an accent are two groups; a letter composed or as a base
    // and its combining marks (in any order that means the same) is one, and so, in
    // Romanian only, are the s and t with a comma below or a cedilla.
    void accentsSplitGroupsAndSpellingsDoNot_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("Romanian") << "ro_RO" << QStringList{"word: ậ (2 rows)", "word: Cafe (2 rows)", "word: Café (2 rows)", "word: Șa (2 rows)",
                                          "word: Ţară (2 rows)"};
        QTest::newRow("English") << "en_US" << QStringList{"word: ậ (2 rows)", "word: Cafe (2 rows)", "word: Café (2 rows)", "word: Şa (1 row)",
                                                           "word: Șa (1 row)", "word: Ţară (1 row)", "word: Țară (1 row)"};
    }

    void accentsSplitGroupsAndSpellingsDoNot()
    {
        QFETCH(QString, locale);
        // U&'\\0301' is the combining acute accent, giving a second spelling of "café"; the last
        // element is a followed by its two marks in the other canonical order from that of the
        // composed ậ.
        sandbox::execute(db, "create table if not exists accents as select * from unnest(array['Cafe', 'Café', 'CAFE',"
                             " 'cafe' || U&'\\0301', 'Șa', 'Şa', 'Ţară', 'Țară', 'ậ', 'a' || U&'\\0302\\0323']) with ordinality as w(word, id)");
        QTEST(wordRows("accents", locale, [](GridViewController& view) { view.setGroupColumns({0}); }), "groups");
    }

    void groupsStartCollapsedAndExpandOneByOne()
    {
        // B and b form one group of rows 0, 2 and 6, captioned with row 0's B. The null category
        // comes first, and all groups start collapsed.
        controller->setGroupColumns({Category});
        QCOMPARE(shown(), QStringList({"cat: (no value) (1 row)", "cat: A (3 rows)", "cat: B (3 rows)", "cat: C (1 row)"}));
        const GridViewController::Row group = controller->row(1);
        QVERIFY(group.isGroup);
        QCOMPARE(group.groupColumn, int(Category));
        QCOMPARE(group.level, 0);
        QCOMPARE(group.count, 3);
        QVERIFY(!group.expanded);
        // Data row 3 is in collapsed group A, so it has no display row.
        QCOMPARE(controller->displayRowOf(3), -1);  // inside a collapsed group

        controller->setExpanded(displayRowOfGroup("cat: B (3 rows)"), true);
        QCOMPARE(shown(), QStringList({"cat: (no value) (1 row)", "cat: A (3 rows)", "cat: B (3 rows)", "0", "2", "6", "cat: C (1 row)"}));
        QCOMPARE(controller->row(3).level, 1);
        // With group B open, the display rows are the three captions, then data rows 0, 2 and 6 in
        // id order, so data row 2 sits at display row 4.
        QCOMPARE(controller->displayRowOf(2), 4);

        controller->setExpanded(displayRowOfGroup("cat: B (3 rows)"), false);
        QCOMPARE(shown(), QStringList({"cat: (no value) (1 row)", "cat: A (3 rows)", "cat: B (3 rows)", "cat: C (1 row)"}));

        controller->expandAll();
        QCOMPARE(shown(), QStringList({"cat: (no value) (1 row)", "5", "cat: A (3 rows)", "1", "3", "7", "cat: B (3 rows)", "0", "2",
                                       "6", "cat: C (1 row)", "4"}));
        // Counts every data row, whether or not its group is open.
        QCOMPARE(controller->dataRowCount(), 8);
    }

    // A null value and an empty text are two groups, and their captions say which is which.
    void captionsTellNullFromEmptyText_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("text") << int(Name) << QStringList{"name: (no value) (1 row)", "name: (empty text) (1 row)",
                                                          "name: Cherry (1 row)", "name: pear (1 row)"};
        QTest::newRow("short text") << int(Category) << QStringList{"cat: (no value) (1 row)", "cat: (empty text) (1 row)",
                                                                    "cat: A (1 row)", "cat: C (1 row)"};
        QTest::newRow("date") << int(Day) << QStringList{"day: (no value) (1 row)", "day: 1 Jan 2025 (2 rows)",
                                                         "day: 31 Dec 9999 (1 row)"};
    }

    void captionsTellNullFromEmptyText()
    {
        QFETCH(int, column);
        // The query is closed before its SQL is changed. The added row 8 brings an empty name and
        // category and a null day, next to row 4's null name and row 5's null category.
        query->close();
        query->setSQL({"select id, name, cat, qty, day from goods where id in (4, 5, 7)",
                       "union all select 8, '', '', 0, null order by id"});
        query->open();
        controller->setGroupColumns({column});
        QTEST(shown(), "captions");
    }

    void groupsNestAndSortInside()
    {
        // The sort is set before the groups and still orders the rows inside each group.
        controller->setSort(Quantity, Qt::DescendingOrder);
        controller->setGroupColumns({Category, Day});
        controller->setExpanded(displayRowOfGroup("cat: A (3 rows)"), true);
        QCOMPARE(shown(), QStringList({"cat: (no value) (1 row)", "cat: A (3 rows)", "day: 1 Jan 0001 (1 row)", "day: 1 Jan 2025 (2 rows)",
                                       "cat: b (3 rows)", "cat: C (1 row)"}));  // the value as the group's first row has it
        QCOMPARE(controller->row(3).level, 1);
        controller->setExpanded(displayRowOfGroup("day: 1 Jan 2025 (2 rows)"), true);
        QCOMPARE(shown().mid(3, 3), QStringList({"day: 1 Jan 2025 (2 rows)", "7", "1"}));  // 0 above NaN when descending
        QCOMPARE(controller->row(4).level, 2);
    }

    void groupsFollowTheFilterAndKeepTheirState()
    {
        controller->setGroupColumns({Category});
        controller->setExpanded(displayRowOfGroup("cat: A (3 rows)"), true);
        controller->setFilterText(Name, "APPLE");
        QCOMPARE(shown(), QStringList({"cat: A (2 rows)", "1", "3", "cat: B (1 row)"}));
        // Rows 1, 3 and 6 match; 6 counts even though its group B stays collapsed.
        QCOMPARE(controller->dataRowCount(), 3);
        QCOMPARE(controller->dataRowNumber(3), 1);
        controller->setFilterText(Name, QString());
        // Group A is still expanded after the filter is cleared, and its third row, 7, shows
        // again.
        QCOMPARE(shown(), QStringList({"cat: (no value) (1 row)", "cat: A (3 rows)", "1", "3", "7", "cat: B (3 rows)", "cat: C (1 row)"}));
    }

    void movingAColumnTakesItsSortGroupAndFilterAlong()
    {
        controller->setSort(Quantity, Qt::AscendingOrder);
        controller->setGroupColumns({Category});
        controller->setFilterText(Name, "p");
        const QStringList before = shown();
        // The columns become cat 0, id 1, name 2, qty 3, day 4, so the group moves to 0, the name
        // filter to 2, and the sort stays on 3, which Quantity's index still names.
        controller->moveColumn(Category, 0);  // cat, id, name, qty, day
        QCOMPARE(controller->column(0).fieldName, "cat");
        QCOMPARE(controller->groupColumns(), QList<int>({0}));
        QCOMPARE(controller->sortColumn(), int(Quantity));
        QCOMPARE(controller->filterText(Name + 1), "p");
        QCOMPARE(controller->row(0).groupColumn, 0);
        controller->moveColumn(0, Category);
        // Moving cat back to index 2 gives the same display rows as before the two moves.
        QCOMPARE(shown(), before);
    }
};

QTEST_MAIN(GridOrderTest)
#include "test_grid_order.moc"
