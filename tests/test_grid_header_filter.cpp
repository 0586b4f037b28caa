#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "grid/GridFilterBox.h"
#include "grid/GridFilterCondition.h"
#include "grid/GridFilterDialog.h"
#include "grid/GridHeader.h"
#include "grid/GridHeaderFilterList.h"
#include "support/Connections.h"
#include "support/DialogDriver.h"
#include "support/QueryGrid.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>

// A column's filter list, opened from the button at the right of its header: it offers
// (All), (Custom...), (Blanks), (Non blanks) and the column's values among the rows that
// meet the other columns' conditions, in the column's order and as the grid shows them;
// what is picked becomes the column's one condition, shown by the filter row and the filter
// box and typed back the same; Escape changes nothing; Custom opens the Filter dialog on
// the column.
class GridHeaderFilterTest : public QObject {
    Q_OBJECT

    enum Column { Id, Name, Qty, Day, Done, Code };

    QString db;
    std::unique_ptr<PgConnection> connection;
    std::unique_ptr<PgQuery> query;
    std::unique_ptr<DataGrid> grid;

    GridTableView* view() { return grid->view(); }
    GridViewController* controller() { return view()->controller(); }
    GridHeader* header() { return view()->gridHeader(); }

    static int columnNamed(const QString& field)
    {
        const QStringList fields{"id", "name", "qty", "day", "done", "code"};
        return int(fields.indexOf(field));
    }

    // The ids of the rows shown.
    QList<int> shownIds()
    {
        QList<int> ids;
        for (int r = 0; r < controller()->rowCount(); ++r)
            ids << controller()->displayText(controller()->row(r).dataRow, Id).toInt();
        return ids;
    }

    static QList<int> allIdsBut(const QList<int>& left)
    {
        QList<int> ids;
        for (int id = 0; id <= 8; ++id) {
            if (!left.contains(id))
                ids << id;
        }
        return ids;
    }

    QString filterRowText(int column)
    {
        QWidget* editor = header()->filterEditor(column);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            return line->text();
        return qobject_cast<QComboBox*>(editor)->currentText();
    }

    void openGrid(bool filterRow)
    {
        query = makeQuery("dsItems", connection.get(), {"select id, name, qty, day, done, code from items order by id"},
                          {{"id", DataType::Integer}, {"name", DataType::WideMemo}, {"qty", DataType::Float},
                           {"day", DataType::Date}, {"done", DataType::Boolean}, {"code", DataType::WideString, 10}});
        grid = std::make_unique<DataGrid>();
        QList<FieldColumn> columns;
        for (const char* field : {"id", "name", "qty", "day", "done", "code"})
            columns.append({field, QString(), 90});
        showQuery(*view(), *query, columns);
        GridViewOptions options;
        options.filterRowVisible = filterRow;
        options.filterCaseInsensitive = true;
        view()->setOptions(options);
        grid->resize(700, 400);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        query->open();
        view()->setFocus();
    }

    // Clicks the column's filter button; the list it opens.
    GridHeaderFilterList* openList(int column)
    {
        const QRect button = header()->filterButtonRect(column);
        if (button.isEmpty())
            return nullptr;
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, button.center());
        return qobject_cast<GridHeaderFilterList*>(QApplication::activePopupWidget());
    }

    static QStringList offered(GridHeaderFilterList* list)
    {
        QStringList entries;
        for (int r = 0; r < list->valuesModel()->rowCount(); ++r)
            entries << list->valuesModel()->index(r).data().toString();
        return entries;
    }

    // Clicks the entry that reads `label`.
    static void pick(GridHeaderFilterList* list, const QString& label)
    {
        const QModelIndexList found = list->valuesModel()->match(list->valuesModel()->index(0), Qt::DisplayRole, label, 1, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(label));
        list->listView()->scrollTo(found.front());
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->listView()->visualRect(found.front()).center());
    }

    // 20,000 rows of 10,000 values each written two ways: in two letter cases and both
    // spellings of ș, and as floats that differ in their last bits.
    void makeManyValues()
    {
        sandbox::execute(db, "create table if not exists many as select g as id,"
                             " case when g % 2 = 0 then 'Șal ' else 'ŞAL ' end || (g / 2) as name,"
                             " case when g % 2 = 0 then (g / 2)::float8 / 10 else (g / 2)::float8 * 0.1 end as qty"
                             " from generate_series(0, 19999) as g");
    }

    QImage buttonImage(int column)
    {
        return header()->viewport()->grab(header()->filterButtonRect(column)).toImage();
    }

private slots:
    void initTestCase()
    {
        // Short dates dd.MM.yyyy, a decimal comma and the Romanian order of letters.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        sandbox::execute(db, "create table items (id int, name text, qty double precision, day date, done boolean, code varchar(10))");
        // ș with a comma below and ş with a cedilla; a value inside another; two floats the
        // grid shows alike; an empty text and nulls; a value made of the filter's operator
        // and wildcards.
        sandbox::execute(db, "insert into items values"
                             " (0, 'Ștanțat', 1.5, '2025-04-20', true, 'a'),"
                             " (1, 'ştanţat', 1.5, '2025-04-20', false, 'b'),"
                             " (2, 'Sare', 2.25, '2025-04-21', true, 'a'),"
                             " (3, 'sare', 0.1::float8 + 0.2::float8, '2025-04-22', null, 'b'),"
                             " (4, '', 0.3, null, false, 'a'),"
                             " (5, null, null, '2025-04-21', true, 'b'),"
                             " (6, 'Zahăr', 3, '2025-04-22', false, 'a'),"
                             " (7, 'Sarea', 1.5, '2025-04-20', true, 'b'),"
                             " (8, '=x%_', 2.25, '2025-04-21', false, 'a')");
    }

    void cleanup()
    {
        grid.reset();
        query.reset();
    }

    void aPickedEntryBecomesTheColumnsCondition_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("filterRow");
        QTest::addColumn<QString>("filterBox");
        QTest::newRow("text, both spellings of ș") << "name" << "Ștanțat" << QList<int>{0, 1} << "=Ștanțat" << "name = 'Ștanțat'";
        QTest::newRow("text, letter case") << "name" << "Sare" << QList<int>{2, 3} << "=Sare" << "name = 'Sare'";
        QTest::newRow("text of operators and wildcards") << "name" << "=x%_" << QList<int>{8} << "==x%_" << "name = '=x%_'";
        QTest::newRow("text, all") << "name" << "(All)" << allIdsBut({}) << "" << "";
        QTest::newRow("text, blanks") << "name" << "(Blanks)" << QList<int>{4, 5} << "(Blanks)" << "name is blank";
        QTest::newRow("text, non blanks") << "name" << "(Non blanks)" << allIdsBut({4, 5}) << "(Non blanks)" << "name is not blank";
        QTest::newRow("float, as shown") << "qty" << "0,3" << QList<int>{3, 4} << "0,3" << "qty = 0,3";
        QTest::newRow("float, all") << "qty" << "(All)" << allIdsBut({}) << "" << "";
        QTest::newRow("float, blanks") << "qty" << "(Blanks)" << QList<int>{5} << "(Blanks)" << "qty is blank";
        QTest::newRow("float, non blanks") << "qty" << "(Non blanks)" << allIdsBut({5}) << "(Non blanks)" << "qty is not blank";
        QTest::newRow("date") << "day" << "21.04.2025" << QList<int>{2, 5, 8} << "21.04.2025" << "day = 21.04.2025";
        QTest::newRow("date, all") << "day" << "(All)" << allIdsBut({}) << "" << "";
        QTest::newRow("date, blanks") << "day" << "(Blanks)" << QList<int>{4} << "(Blanks)" << "day is blank";
        QTest::newRow("date, non blanks") << "day" << "(Non blanks)" << allIdsBut({4}) << "(Non blanks)" << "day is not blank";
        QTest::newRow("Boolean") << "done" << "False" << QList<int>{1, 4, 6, 8} << "False" << "done = false";
        QTest::newRow("Boolean, all") << "done" << "(All)" << allIdsBut({}) << "(any)" << "";
        QTest::newRow("Boolean, blanks") << "done" << "(Blanks)" << QList<int>{3} << "(Blanks)" << "done is blank";
        QTest::newRow("Boolean, non blanks") << "done" << "(Non blanks)" << allIdsBut({3}) << "(Non blanks)" << "done is not blank";
    }

    void aPickedEntryBecomesTheColumnsCondition()
    {
        QFETCH(QString, field);
        QFETCH(QString, entry);
        QFETCH(QList<int>, ids);
        QFETCH(QString, filterRow);
        QFETCH(QString, filterBox);
        openGrid(true);
        const int column = columnNamed(field);
        // A condition that the pick replaces, so that (All) has one to clear.
        view()->setFilterText(column, GridFilterCondition::nonBlanksText());
        const QImage filteredButton = buttonImage(column);
       

        GridHeaderFilterList* list = openList(column);
        QVERIFY(list);
        pick(list, entry);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(shownIds(), ids);
        QCOMPARE(filterRowText(column), filterRow);
        QCOMPARE(grid->filterBox()->text(), filterBox);
        QCOMPARE(grid->filterBox()->isVisible(), !filterBox.isEmpty());
        // The button stands out while the column is filtered.
        QCOMPARE(buttonImage(column) == filteredButton, !filterBox.isEmpty());

        // The filter row reads its own text back to the same rows.
        if (auto* line = qobject_cast<QLineEdit*>(header()->filterEditor(column))) {
            const QString text = line->text();
            view()->clearFilter();
            QCOMPARE(shownIds(), allIdsBut({}));
            line->setText(text);
            QCOMPARE(shownIds(), ids);
        }
    }

    // The list offers the values of the rows that meet the other columns' conditions, not
    // its own column's, once each as the grid shows them, in the language's order.
    void theListOffersTheValuesOfTheOtherConditionsRows_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("otherField");
        QTest::addColumn<QString>("otherCondition");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("text, unfiltered") << "name" << "code" << "" << QStringList{"=x%_", "Sare", "Sarea", "Ștanțat", "Zahăr"};
        QTest::newRow("text, another column filtered") << "name" << "code" << "b" << QStringList{"sare", "Sarea", "ştanţat"};
        QTest::newRow("text, its own condition left out") << "name" << "name" << "=sarea" << QStringList{"=x%_", "Sare", "Sarea", "Ștanțat", "Zahăr"};
        QTest::newRow("float, unfiltered") << "qty" << "code" << "" << QStringList{"0,3", "1,5", "2,25", "3"};
        QTest::newRow("float, another column filtered") << "qty" << "done" << "true" << QStringList{"1,5", "2,25"};
        QTest::newRow("date, another column filtered") << "day" << "name" << "=sare" << QStringList{"21.04.2025", "22.04.2025"};
        QTest::newRow("Boolean, another column filtered") << "done" << "qty" << "1,5" << QStringList{"False", "True"};
        QTest::newRow("Boolean, blanks of another column") << "done" << "day" << "(Blanks)" << QStringList{"False"};
        QTest::newRow("no row left") << "name" << "qty" << ">100" << QStringList{};
    }

    void theListOffersTheValuesOfTheOtherConditionsRows()
    {
        QFETCH(QString, field);
        QFETCH(QString, otherField);
        QFETCH(QString, otherCondition);
        QFETCH(QStringList, values);
        openGrid(true);
        const int other = columnNamed(otherField);
        if (auto* line = qobject_cast<QLineEdit*>(header()->filterEditor(other)))
            typeInto(line, otherCondition);
        else
            view()->setFilterText(other, otherCondition);
        QCOMPARE(controller()->filterText(other), otherCondition);
        GridHeaderFilterList* list = openList(columnNamed(field));
        QVERIFY(list);
        const QStringList fixed{"(All)", "(Custom...)", "(Blanks)", "(Non blanks)"};
        QCOMPARE(offered(list), fixed + values);
        list->close();
    }

    // A column of many values is gathered another way than one of few: the same entries.
    // Where the view compares letter case, the list tells it apart too.
    void manyValuesAreOfferedOnceEach_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<int>("values");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("text in two letter cases and spellings") << "name" << true << 10000 << "Șal 0" << "Șal 9999";
        QTest::newRow("text, letter case compared") << "name" << false << 20000 << "ŞAL 0" << "Șal 9999";
        QTest::newRow("floats shown alike") << "qty" << true << 10000 << "0" << "999,9";
    }

    void manyValuesAreOfferedOnceEach()
    {
        QFETCH(QString, field);
        makeManyValues();
        query = makeQuery("dsMany", connection.get(), {"select id, name, qty from many order by id"},
                          {{"id", DataType::Integer}, {"name", DataType::WideMemo}, {"qty", DataType::Float}});
        query->setReadOnly(true);
        GridViewController many;
        showQuery(many, *query);
        query->open();
        QFETCH(bool, caseInsensitive);
        many.setCaseInsensitive(caseInsensitive);
        GridColumnValuesModel values(&many, field == "name" ? 1 : 2);
        QCOMPARE(values.rowCount() - GridColumnValuesModel::FixedCount, [&] { QFETCH(int, values); return values; }());
        QTEST(values.index(GridColumnValuesModel::FixedCount).data().toString(), "first");
        QTEST(values.index(values.rowCount() - 1).data().toString(), "last");
    }

    // What a list keeps for the next one goes when a value changes.
    void aChangedValueIsOfferedNextTime()
    {
        makeManyValues();
        query = makeQuery("dsMany", connection.get(), {"select id, qty from many order by id"},
                          {{"id", DataType::Integer}, {"qty", DataType::Float}});
        grid = std::make_unique<DataGrid>();
        showQuery(*view(), *query, {{"id", QString(), 90}, {"qty", QString(), 90}});
        grid->show();
        query->open();
        GridHeaderFilterList* list = openList(1);
        QVERIFY(list);
        QVERIFY(!offered(list).contains("12345,5"));
        list->close();
        query->setRecNo(3);
        query->edit();
        query->fieldByName("qty").setValue(12345.5);
        query->post();
        list = openList(1);
        QVERIFY(list);
        QCOMPARE(offered(list).last(), "12345,5");
        list->close();
    }

    // Escape closes the list: the filter and a row in editing stay as they were.
    void escapeChangesNothing()
    {
        openGrid(true);
        view()->setFilterText(Code, "a");
        query->setRecNo(2);
        query->edit();
        query->fieldByName("name").setValue(QStringLiteral("Sare grunjoasă"));
        GridHeaderFilterList* list = openList(Name);
        QVERIFY(list);
        QTest::keyClick(list->listView(), Qt::Key_Down);
        QTest::keyClick(list->listView(), Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(controller()->filterText(Name), QString());
        QCOMPARE(controller()->filterText(Code), "a");
        QCOMPARE(query->state(), PgQuery::State::Edit);
        QCOMPARE(query->fieldByName("name").value().toString(), "Sare grunjoasă");
        QCOMPARE(sandbox::query(db, "select count(*) from items where name = 'Sare grunjoasă'"), QList<QStringList>{{"0"}});
        query->cancel();
    }

    // A pick changes the view through its one gate: the row in editing is posted first,
    // as a keystroke in the filter row does.
    void aPickPostsTheRowInEditingFirst()
    {
        openGrid(false);
        query->setRecNo(6);
        query->edit();
        query->fieldByName("name").setValue(QStringLiteral("Zahăr brun"));
        GridHeaderFilterList* list = openList(Name);
        QVERIFY(list);
        QVERIFY(offered(list).contains("Zahăr brun"));
        pick(list, "Zahăr brun");
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QCOMPARE(sandbox::query(db, "select name from items where id = 6"), QList<QStringList>{{"Zahăr brun"}});
        QCOMPARE(shownIds(), QList<int>{6});
        sandbox::execute(db, "update items set name = 'Zahăr' where id = 6");
    }

    // (Custom...) opens the Filter dialog with the column's editor in focus; what is typed
    // there is the column's condition.
    void customOpensTheFilterDialogOnTheColumn()
    {
        openGrid(false);
        view()->setFilterText(Qty, "1,5");
        GridHeaderFilterList* list = openList(Qty);
        QVERIFY(list);
        bool driven = false;
        whenModal([&] {
            auto* dialog = qobject_cast<GridFilterDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* editor = qobject_cast<QLineEdit*>(dialog->editor(Qty));
            QCOMPARE(dialog->focusWidget(), editor);
            QCOMPARE(editor->text(), "1,5");
            typeInto(editor, ">=2");
            QTest::keyClick(editor, Qt::Key_Return);
            driven = true;
        });
        pick(list, "(Custom...)");
        QVERIFY(driven);
        QCOMPARE(controller()->filterText(Qty), ">=2");
        QCOMPARE(shownIds(), QList<int>({2, 6, 8}));
        QCOMPARE(grid->filterBox()->text(), "qty >= 2");
    }

    // On a grid without a filter row the list is the way to filter from the headers; a
    // column too narrow for a button has none, and its header still sorts.
    void withoutAFilterRowTheListFilters()
    {
        openGrid(false);
        QVERIFY(!header()->filterEditor(Name));
        GridHeaderFilterList* list = openList(Name);
        QVERIFY(list);
        pick(list, "Sarea");
        QCOMPARE(shownIds(), QList<int>{7});
        header()->resizeSection(Code, 20);
        QVERIFY(header()->filterButtonRect(Code).isEmpty());
    }
};

QTEST_MAIN(GridHeaderFilterTest)
#include "test_grid_header_filter.moc"
