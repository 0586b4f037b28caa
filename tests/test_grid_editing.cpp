#include "app/MessageBox.h"
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "grid/GridModel.h"
#include "grid/GridNavigator.h"
#include "support/Connections.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Editing through the grid as a user does it, with keys: a cell edits in place, the row
// reaches the table when it is left and not before, Escape abandons it, and a row whose
// post fails stays in editing with the error shown.
class GridEditingTest : public QObject {
    Q_OBJECT

    QString db;
    std::unique_ptr<PgConnection> connection;
    std::unique_ptr<PgQuery> query;
    std::unique_ptr<DataGrid> grid;
    QStringList errors;
    QStringList questions;
    bool answer = true;

    GridTableView* view() { return grid->view(); }
    QModelIndex cell(int row, int column) { return view()->model()->index(row, column); }

    QStringList table()
    {
        QStringList rows;
        for (const QStringList& r : sandbox::query(db, "select name, weight, unit, coalesce(packed::text, '') from items order by name, weight, unit"))
            rows << r.join('|');
        return rows;
    }

    void openGrid(bool readOnly)
    {
        query = std::make_unique<PgQuery>("dsItems");
        query->setConnection(connection.get());
        query->setSQL({"select name, weight, unit, packed", "from items", "order by name, weight", ";"});
        query->addField({"name", DataType::WideString, 200, true});
        query->addField({"weight", DataType::Float});
        query->addField({"unit", DataType::WideString, 5, true});
        query->addField({"packed", DataType::Boolean});
        query->setReadOnly(readOnly);
        grid = std::make_unique<DataGrid>();
        view()->setDataSet(query.get());
        for (const char* field : {"name", "weight", "unit", "packed"})
            view()->addColumn({QStringLiteral("itemsView") + field, field, QString(), 0});
        GridViewOptions options;
        options.navigatorVisible = true;
        options.indicatorVisible = true;
        options.goToNextCellOnEnter = true;
        view()->setOptions(options);
        grid->resize(600, 300);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        query->open();
        view()->setFocus();
    }

    // Opens the cell's editor with F2 and replaces its text by typing.
    QLineEdit* typeInto(int row, int column, const QString& text)
    {
        view()->setCurrentIndex(cell(row, column));
        QTest::keyClick(view(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(view()->gridDelegate()->openEditor());
        if (!editor)
            return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }

    QToolButton* navigatorButton(NavigatorButton which) { return grid->navigator()->button(which); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        messagebox::setHandlers({[this](const QString&, const QString& text) { errors << text; },
                                 [this](const QString&, const QString& text) {
                                     questions << text;
                                     return answer;
                                 }});
    }

    void init()
    {
        errors.clear();
        questions.clear();
        answer = true;
        // No key: two rows alike in every column.
        sandbox::execute(db, "drop table if exists items");
        sandbox::execute(db, "create table items (name varchar(200) not null, weight double precision,"
                             " unit varchar(5) not null, packed boolean)");
        sandbox::execute(db, "insert into items values ('Bolt', 0.1, 'buc', true), ('Bolt', 0.1, 'buc', true), ('Nut', null, 'kg', null)");
    }

    void cleanup()
    {
        grid.reset();
        query.reset();
        QLocale::setDefault(QLocale::c());
    }

    void editReachesTheTableWhenTheRowIsLeft_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::newRow("up key") << "up";
        QTest::newRow("click on another row") << "click";
        QTest::newRow("navigator") << "prior";
    }

    void editReachesTheTableWhenTheRowIsLeft()
    {
        QFETCH(QString, leaving);
        openGrid(false);
        QLineEdit* editor = typeInto(2, 1, "2.5");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Enter);  // to the next cell, still the same row
        QCOMPARE(view()->currentIndex(), cell(2, 2));
        QCOMPARE(view()->indicatorOf(2), GridTableView::RowIndicator::Editing);
        QCOMPARE(table().last(), "Nut||kg|");

        if (leaving == "up")
            QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Up);
        else if (leaving == "click")
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(cell(1, 0)).center());
        else
            navigatorButton(NavigatorButton::Prior)->click();
        QCOMPARE(table().last(), "Nut|2.5|kg|");
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QCOMPARE(view()->currentIndex().row(), 1);
        QCOMPARE(query->recNo(), 1);
        QVERIFY(errors.isEmpty());
    }

    void escapeAbandonsTheRow()
    {
        openGrid(false);
        QLineEdit* editor = typeInto(2, 0, "Screw");
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(query->state(), PgQuery::State::Edit);
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Escape);
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QCOMPARE(view()->controller()->displayText(2, 0), "Nut");
        QTest::keyClick(view(), Qt::Key_Up);
        QCOMPARE(table().last(), "Nut||kg|");
    }

    void spaceTogglesACheckBoxAndTheRowPostsOnLeaving()
    {
        openGrid(false);
        view()->setCurrentIndex(cell(2, 3));
        QCOMPARE(cell(2, 3).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));  // null
        QTest::keyClick(view(), Qt::Key_Space);
        QCOMPARE(cell(2, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(table().last(), "Nut||kg|");
        QTest::keyClick(view(), Qt::Key_Up);
        QCOMPARE(table().last(), "Nut||kg|true");
    }

    void editingOneOfTwoIdenticalRowsChangesOnlyIt()
    {
        openGrid(false);
        QLineEdit* editor = typeInto(1, 1, "0.2");
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(table(), QStringList({"Bolt|0.1|buc|true", "Bolt|0.2|buc|true", "Nut||kg|"}));
    }

    void deletingAsksAndDeletesTheSelectedRows_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one of two identical rows") << QList<int>{1} << int(Qt::NoModifier) << true << "Delete 1 record?"
                                                   << QStringList{"Bolt|0.1|buc|true", "Nut||kg|"};
        QTest::newRow("two rows with ctrl") << QList<int>{0, 2} << int(Qt::ControlModifier) << true << "Delete 2 records?"
                                            << QStringList{"Bolt|0.1|buc|true"};
        QTest::newRow("declined") << QList<int>{0, 1, 2} << int(Qt::NoModifier) << false << "Delete 3 records?"
                                  << QStringList{"Bolt|0.1|buc|true", "Bolt|0.1|buc|true", "Nut||kg|"};
    }

    void deletingAsksAndDeletesTheSelectedRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, modifiers);
        QFETCH(bool, confirmed);
        QFETCH(QString, question);
        answer = confirmed;
        openGrid(false);
        view()->setCurrentIndex(cell(selected.first(), 0));
        for (int row : selected)
            view()->selectionModel()->select(cell(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(view(), Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(questions, QStringList{question});
        QTEST(table(), "rows");
        QVERIFY(errors.isEmpty());
    }

    void aRowChangedByAnotherSessionIsAnErrorNotAnOverwrite()
    {
        openGrid(false);
        QLineEdit* editor = typeInto(2, 1, "7");
        QTest::keyClick(editor, Qt::Key_Enter);
        sandbox::execute(db, "update items set weight = 9 where name = 'Nut'");
        navigatorButton(NavigatorButton::Post)->click();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains("changed or deleted by another user"), qPrintable(errors.first()));
        QCOMPARE(table().last(), "Nut|9|kg|");
        QCOMPARE(query->state(), PgQuery::State::Edit);
        QCOMPARE(view()->currentIndex().row(), 2);
        QCOMPARE(view()->indicatorOf(2), GridTableView::RowIndicator::Editing);

        // Nor does leaving the row get past it.
        QTest::keyClick(view()->gridDelegate()->openEditor() ? view()->gridDelegate()->openEditor() : view(), Qt::Key_Up);
        QCOMPARE(errors.size(), 2);
        QCOMPARE(view()->currentIndex().row(), 2);
        QCOMPARE(table().last(), "Nut|9|kg|");
    }

    void aNewRowWithoutARequiredValueStaysInEditing()
    {
        openGrid(false);
        view()->setCurrentIndex(cell(0, 0));
        QTest::keyClick(view(), Qt::Key_Insert);
        QCOMPARE(query->state(), PgQuery::State::Insert);
        const int newRow = view()->currentIndex().row();
        QCOMPARE(view()->indicatorOf(newRow), GridTableView::RowIndicator::Inserting);
        QTest::keyClick(view(), 'W');  // typing opens the editor
        QTest::keyClicks(view()->gridDelegate()->openEditor(), "asher");
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Enter);
        navigatorButton(NavigatorButton::Post)->click();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith("Field 'unit' must have a value"), qPrintable(errors.first()));
        QCOMPARE(query->state(), PgQuery::State::Insert);
        QCOMPARE(view()->indicatorOf(newRow), GridTableView::RowIndicator::Inserting);
        QVERIFY(!table().join(' ').contains("Washer"));

        // Completed, it posts.
        QLineEdit* editor = typeInto(newRow, 2, "buc");
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QVERIFY2(table().contains("Washer||buc|"), qPrintable(table().join(" / ") + errors.join(" / ")));
    }

    void theInsertKeyStartsARowInAnEmptyTable()
    {
        sandbox::execute(db, "delete from items");
        openGrid(false);
        QCOMPARE(view()->model()->rowCount(), 0);
        QTest::keyClick(view(), Qt::Key_Insert);
        QCOMPARE(view()->indicatorOf(0), GridTableView::RowIndicator::Inserting);
        QTest::keyClick(view(), 'B');
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Tab);
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Tab);
        QTest::keyClicks(view()->gridDelegate()->openEditor(), "kg");
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Enter);
        QCOMPARE(table(), QStringList());  // not before Post
        navigatorButton(NavigatorButton::Post)->click();
        QCOMPARE(table(), QStringList({"B||kg|"}));
        QVERIFY(errors.isEmpty());
    }

    void aRefusedValueKeepsTheFocusAndTheEditor()
    {
        openGrid(false);
        QLineEdit* editor = typeInto(0, 1, "heavy");
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains("'heavy'"), qPrintable(errors.first()));
        QCOMPARE(view()->currentIndex(), cell(0, 1));
        QCOMPARE(view()->gridDelegate()->openEditor(), editor);
        QCOMPARE(table().first(), "Bolt|0.1|buc|true");
    }

    // The grid shows no group separators, so typing reads none: "." is a decimal point
    // wherever the locale writes a comma, and text that still reads as no number is refused.
    void typedNumbersReadTheDecimalPointOnly_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // empty when refused
        QTest::newRow("ro_RO point") << "ro_RO" << "0.125" << "0.125";
        QTest::newRow("ro_RO comma") << "ro_RO" << "0,125" << "0.125";
        QTest::newRow("ro_RO point before three digits") << "ro_RO" << "1.500" << "1.5";
        QTest::newRow("ro_RO short fraction") << "ro_RO" << "0.12" << "0.12";
        QTest::newRow("ro_RO grouped and decimal") << "ro_RO" << "1.234,5" << "";
        QTest::newRow("de_DE point") << "de_DE" << "1.500" << "1.5";
        QTest::newRow("de_DE comma") << "de_DE" << "-2,5e3" << "-2500";
        QTest::newRow("en_US point") << "en_US" << "0.125" << "0.125";
        QTest::newRow("en_US comma") << "en_US" << "1,500" << "";
        QTest::newRow("C point") << "C" << "1.500" << "1.5";
        QTest::newRow("C comma") << "C" << "1,500" << "";
    }

    void typedNumbersReadTheDecimalPointOnly()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QLocale::setDefault(QLocale(locale));
        openGrid(false);
        QLineEdit* editor = typeInto(0, 1, typed);
        QTest::keyClick(editor, Qt::Key_Down);
        if (stored.isEmpty()) {
            QCOMPARE(errors, QStringList{QString("'%1' is not a valid floating point value.").arg(typed)});
            QCOMPARE(table().first(), "Bolt|0.1|buc|true");
        } else {
            QCOMPARE(errors, QStringList());
            QVERIFY2(table().contains("Bolt|" + stored + "|buc|true"), qPrintable(table().join(' ')));
        }
    }

    void aReadOnlyQueryCannotBeEdited()
    {
        openGrid(true);
        view()->setCurrentIndex(cell(2, 0));
        QTest::keyClick(view(), Qt::Key_F2);
        QTest::keyClicks(view(), "x");
        QVERIFY(!view()->gridDelegate()->openEditor());
        QTest::keyClick(view(), Qt::Key_Space);
        view()->setCurrentIndex(cell(2, 3));
        QTest::keyClick(view(), Qt::Key_Space);
        QTest::keyClick(view(), Qt::Key_Insert);
        QTest::keyClick(view(), Qt::Key_Delete);
        for (NavigatorButton b : {NavigatorButton::Insert, NavigatorButton::Delete, NavigatorButton::Edit, NavigatorButton::Post,
                                  NavigatorButton::Cancel})
            QVERIFY(!navigatorButton(b)->isEnabled());
        view()->editRow();
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QCOMPARE(query->recordCount(), 3);
        QVERIFY(questions.isEmpty());
        QVERIFY(errors.isEmpty());
        QCOMPARE(table(), QStringList({"Bolt|0.1|buc|true", "Bolt|0.1|buc|true", "Nut||kg|"}));
    }
};

QTEST_MAIN(GridEditingTest)
#include "test_grid_editing.moc"
