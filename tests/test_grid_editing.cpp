/*
 * Drives a DataGrid over a PgQuery on a scratch items table with real key and mouse events. After
 * each step it checks three things: what the grid shows, the query's state (Browse, Edit or
 * Insert), and what the table holds, read straight from the database by table(). initTestCase
 * makes one database and connection for the whole run. init recreates items with rows Bolt, Bolt
 * and Nut, two of them identical, and a fresh MessageCapture. Each test then calls openGrid, or
 * openGroupedByUnit, to build the query and the grid. Message boxes and confirmation questions are
 * read from boxes, confirmAnswer sets the reply to a question, and writelog counts the statements
 * that reach the table.
 */
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "grid/GridFilterBox.h"
#include "grid/GridGroupByBox.h"
#include "grid/GridHeader.h"
#include "grid/GridModel.h"
#include "grid/GridNavigator.h"
#include "support/Connections.h"
#include "support/MessageCapture.h"
#include "support/QueryGrid.h"
#include "support/Sandbox.h"
#include "support/WriteLog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

// Editing through the grid as a user does it, with keys and clicks: a cell edits in place,
// the row reaches the table when it is left or the view changes and not before, Escape
// reverts the cell and then the row, and a row whose post fails stays in editing with the
// error shown.
class GridEditingTest : public QObject {
    Q_OBJECT

    QString db;
    // One connection for the whole run, made in initTestCase and shared by every query that
    // openGrid builds.
    std::unique_ptr<PgConnection> connection;
    // Rebuilt by openGrid for each test and released in cleanup after the grid that shows it.
    std::unique_ptr<PgQuery> query;
    std::unique_ptr<DataGrid> grid;
    // Optional so that init can emplace a fresh capture and cleanup can drop it, giving each test
    // message and question counts that start at zero.
    std::optional<MessageCapture> boxes;  // the message boxes shown and questions asked

    // Indexes follow the select list in openGrid: name, weight, unit, packed.
    enum Column { Name, Weight, Unit, Packed };

    GridTableView* view() { return grid->view(); }
    GridViewController* controller() { return view()->controller(); }
    GridHeader* header() { return view()->gridHeader(); }
    // Rows here are display rows of the view's model; with grouping these include group rows, so
    // they differ from the query's record numbers (see displayRowOf).
    QModelIndex cell(int row, int column) { return view()->model()->index(row, column); }

    // A point on a column's header label, in the header viewport's coordinates.
    QPoint onHeader(int column)
    {
        // The y coordinate is half of labelHeight, not of the header's full height, so the point
        // lands on the label and not on the filter editors the header also holds.
        return QPoint(header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2, header()->labelHeight() / 2);
    }

    void dragHeader(int column, QWidget* target, const QPoint& pos)
    {
        // The drop point is mapped through global coordinates into the header viewport, because
        // every event of the drag goes to that viewport even when the drop lies over another
        // widget.
        const QPoint drop = header()->viewport()->mapFromGlobal(target->mapToGlobal(pos));
        QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, onHeader(column));
        // The first move goes just past startDragDistance, so the press becomes a drag rather than
        // a click.
        QTest::mouseMove(header()->viewport(), onHeader(column) + QPoint(QApplication::startDragDistance() + 1, 0));
        QTest::mouseMove(header()->viewport(), drop);
        QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, drop);
    }

    // Sort, groups, column order, filter and rows shown, in one line.
    QString viewState()
    {
        // Produces the sort column with + or -, the row count, each group column, and then
        // fieldName=filter for every column. Tests compare two of these strings to tell whether a
        // view change took place.
        QStringList parts{QString::number(controller()->sortColumn()) + (controller()->sortOrder() == Qt::AscendingOrder ? '+' : '-'),
                          QStringLiteral("%1 rows").arg(controller()->rowCount())};
        for (int g : controller()->groupColumns())
            parts << QStringLiteral("group %1").arg(g);
        for (int c = 0; c < controller()->columnCount(); ++c)
            parts << controller()->column(c).fieldName + '=' + controller()->filterText(c);
        return parts.join(' ');
    }

    // Lists names in the query's record order, which includes an unposted new row and can differ
    // from the order on screen.
    QStringList heldNames()
    {
        QStringList names;
        for (int r = 0; r < query->recordCount(); ++r)
            names << query->value(r, 0).toString();
        return names;
    }

    QStringList table()
    {
        QStringList rows;
        // Ordered by name, weight and unit so that the identical Bolts sit together and last() is
        // Nut for the seeded rows. A null weight or packed reads as empty, as in "Nut||kg|".
        for (const QStringList& r : sandbox::query(db, "select name, weight, unit, coalesce(packed::text, '') from items order by name, weight, unit"))
            rows << r.join('|');
        return rows;
    }

    void openGrid(bool readOnly)
    {
        // Name and unit are declared required, which is why a new row without a unit is refused
        // with "Field 'unit' must have a value".
        query = makeQuery("dsItems", connection.get(), {"select name, weight, unit, packed", "from items", "order by name, weight", ";"},
                          {{"name", DataType::WideString, 200, true}, {"weight", DataType::Float},
                           {"unit", DataType::WideString, 5, true}, {"packed", DataType::Boolean}});
        // Only aReadOnlyQueryCannotBeEdited passes true.
        query->setReadOnly(readOnly);
        grid = std::make_unique<DataGrid>();
        showQuery(*view(), *query);
        GridViewOptions options;
        options.navigatorVisible = true;
        options.indicatorVisible = true;
        options.goToNextCellOnEnter = true;
        options.filterRowVisible = true;
        view()->setOptions(options);
        // A fixed size keeps every row and header that the tests click on screen.
        grid->resize(600, 300);
        grid->show();
        // Making the grid the active window lets key events and focus changes reach it as they
        // would for a user.
        QApplication::setActiveWindow(grid.get());
        query->open();
        // Focus on the view, so key clicks sent to the view act on the current cell.
        view()->setFocus();
    }

    // Opens the cell's editor with F2 and replaces its text by typing.
    QLineEdit* typeInto(int row, int column, const QString& text)
    {
        view()->setCurrentIndex(cell(row, column));
        QTest::keyClick(view(), Qt::Key_F2);
        // No line editor opens on a read-only query or on the boolean column, so this returns null
        // and callers check the result.
        auto* editor = qobject_cast<QLineEdit*>(view()->gridDelegate()->openEditor());
        if (!editor)
            return nullptr;
        // Selecting all first makes the typed text replace the cell's value instead of adding to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }

    QToolButton* navigatorButton(NavigatorButton which) { return grid->navigator()->button(which); }

    // Each display row as its first cell reads: a group row's caption, a data row's name.
    QStringList shown()
    {
        QStringList rows;
        // Counts every display row, group rows included, so with grouping the list mixes captions
        // and names.
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            rows << cell(r, Name).data().toString();
        return rows;
    }

    // On a group row, this gives the group's caption.
    QString focused() { return view()->currentIndex().siblingAtColumn(Name).data().toString(); }

    // A new row started with Insert on `row`, its name and unit typed, left in editing.
    void insertBefore(int row, const QString& name, const QString& unit)
    {
        view()->setCurrentIndex(cell(row, Name));
        QTest::keyClick(view(), Qt::Key_Insert);
        // The first character, typed on the view, opens the editor; the rest of the name goes into
        // that editor. The name's first character must therefore fit in Latin-1.
        QTest::keyClick(view(), name.front().toLatin1());  // typing opens the editor
        // Looked up again at each step, since every Tab moves on to another cell's editor.
        const auto editor = [this] { return view()->gridDelegate()->openEditor(); };
        QTest::keyClicks(editor(), name.mid(1));
        // Two Tabs pass over weight to reach unit.
        QTest::keyClick(editor(), Qt::Key_Tab);
        QTest::keyClick(editor(), Qt::Key_Tab);
        QTest::keyClicks(editor(), unit);
        // Enter commits the unit but leaves the row in Insert, not posted.
        QTest::keyClick(editor(), Qt::Key_Enter);
    }

    // Five rows grouped by unit: buc (two Bolts), kg (Nut), m (Rope), z (Tape).
    void openGroupedByUnit()
    {
        // Rope and Tape give groups m and z one row each, in addition to buc with its two Bolts
        // and kg with Nut.
        sandbox::execute(db, "insert into items values ('Rope', 2, 'm', false), ('Tape', 1, 'z', true)");
        openGrid(false);
        view()->setGroupColumns({Unit});
    }

private slots:
    void initTestCase()
    {
        // Number parsing and display start from the C locale; typedNumbersReadTheDecimalPointOnly
        // changes the locale, and cleanup sets C again.
        QLocale::setDefault(QLocale::c());
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
    }

    void init()
    {
        // A fresh capture for each test, so no message or question from an earlier test is
        // counted.
        boxes.emplace();
        // No key: two rows alike in every column.
        sandbox::execute(db, "drop table if exists items");
        // The table is dropped and recreated for every test, so no test's writes reach the next
        // one.
        sandbox::execute(db, "create table items (name varchar(200) not null, weight double precision,"
                             " unit varchar(5) not null, packed boolean)");
        // Nut's null weight and packed are what the editing tests change.
        sandbox::execute(db, "insert into items values ('Bolt', 0.1, 'buc', true), ('Bolt', 0.1, 'buc', true), ('Nut', null, 'kg', null)");
    }

    void cleanup()
    {
        // The grid is released before the query it shows.
        grid.reset();
        query.reset();
        boxes.reset();
        // Undoes the locale set by typedNumbersReadTheDecimalPointOnly.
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
        // Row 2, column 1 is Nut's weight.
        QLineEdit* editor = typeInto(2, 1, "2.5");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Enter);  // to the next cell, still the same row
        QCOMPARE(view()->currentIndex(), cell(2, 2));
        QCOMPARE(view()->indicatorOf(2), GridTableView::RowIndicator::Editing);
        // The typed value has not reached the table yet.
        QCOMPARE(table().last(), "Nut||kg|");

        // Up is sent to the editor the Enter opened on the unit cell; a click and the navigator
        // leave from the view instead.
        if (leaving == "up")
            QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Up);
        else if (leaving == "click")
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(cell(1, 0)).center());
        else
            navigatorButton(NavigatorButton::Prior)->click();
        // Each way of leaving the row posts it exactly once, and the grid ends on row 1, the
        // second Bolt, in Browse.
        QCOMPARE(table().last(), "Nut|2.5|kg|");
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QCOMPARE(view()->currentIndex().row(), 1);
        QCOMPARE(query->recNo(), 1);
        QVERIFY(boxes->messages.isEmpty());
    }

    void escapeRevertsTheCellThenTheRow_data()
    {
        QTest::addColumn<int>("escapes");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("shown");  // name and weight
        QTest::addColumn<QString>("written");
        // A single Escape drops only the "7" in the open weight editor; the committed "Screw"
        // stays, and the Up that follows posts it.
        QTest::newRow("once: the open cell only") << 1 << true << "Screw|" << "Screw||kg|";
        // A second Escape on the view reverts the whole row, so nothing is written.
        QTest::newRow("twice: the whole row") << 2 << false << "Nut|" << "Nut||kg|";
    }

    void escapeRevertsTheCellThenTheRow()
    {
        QFETCH(int, escapes);
        openGrid(false);
        QLineEdit* editor = typeInto(2, 0, "Screw");
        QTest::keyClick(editor, Qt::Key_Enter);  // committed; the next cell's editor opens
        editor = qobject_cast<QLineEdit*>(view()->gridDelegate()->openEditor());
        QVERIFY(editor);
        // Types into the weight editor that the Enter opened.
        QTest::keyClicks(editor, "7");
        QCOMPARE(query->state(), PgQuery::State::Edit);
        QTest::keyClick(editor, Qt::Key_Escape);
        // The first Escape closes the editor without committing it.
        QVERIFY(!view()->gridDelegate()->openEditor());
        // Any further Escapes go to the view, because no editor is open any more.
        for (int i = 1; i < escapes; ++i)
            QTest::keyClick(view(), Qt::Key_Escape);
        QTEST(query->state() == PgQuery::State::Edit, "editing");
        QTEST(view()->controller()->displayText(2, 0) + '|' + view()->controller()->displayText(2, 1), "shown");
        // Leaving the row posts whatever it still holds in editing.
        QTest::keyClick(view(), Qt::Key_Up);
        QTEST(table().last(), "written");
        QVERIFY(boxes->messages.isEmpty());
    }

    // The first change in a cell puts its row into editing, as the Edit button does: the
    // navigator offers Post and Cancel while the value is still in its editor.
    void theFirstChangePutsTheRowIntoEditing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("written");  // the row in the table afterwards
        QTest::addColumn<QStringList>("writes");
        // A posted change is exactly one UPDATE; a cancelled one writes nothing.
        const QStringList one{"UPDATE"};
        QTest::newRow("key, Post") << "key" << "post" << "Nut|2|kg|" << one;
        QTest::newRow("paste, Post") << "paste" << "post" << "Nut|2|kg|" << one;
        // Space on the boolean column turns Nut's null packed into true without opening an editor.
        QTest::newRow("check box, Post") << "check box" << "post" << "Nut||kg|true" << one;
        QTest::newRow("key, Cancel") << "key" << "cancel" << "Nut||kg|" << QStringList();
        QTest::newRow("check box, Cancel") << "check box" << "cancel" << "Nut||kg|" << QStringList();
        QTest::newRow("key, two Escapes") << "key" << "escape" << "Nut||kg|" << QStringList();
        // Cancel after a successful Post has nothing left to undo, so the posted 2 stays.
        QTest::newRow("key, Post, then Cancel") << "key" << "post cancel" << "Nut|2|kg|" << one;
    }

    void theFirstChangePutsTheRowIntoEditing()
    {
        QFETCH(QString, change);
        QFETCH(QString, ending);
        writelog::watch(db, "items");
        openGrid(false);
        // The check box case starts on Packed; the others start on Weight.
        view()->setCurrentIndex(cell(2, change == "check box" ? Packed : Weight));
        if (change == "key") {
            QTest::keyClick(view(), Qt::Key_2);  // opens the editor and goes into it
        } else if (change == "paste") {
            QGuiApplication::clipboard()->setText("2");
            QTest::keyClick(view(), Qt::Key_F2);
            // F2 alone opens the editor without starting editing; the paste that follows is the
            // first change.
            QCOMPARE(query->state(), PgQuery::State::Browse);
            QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_V, Qt::ControlModifier);
        } else {
            // Space toggles the check box directly; no line editor opens.
            QTest::keyClick(view(), Qt::Key_Space);
        }
        QCOMPARE(query->state(), PgQuery::State::Edit);
        QCOMPARE(view()->indicatorOf(2), GridTableView::RowIndicator::Editing);
        QVERIFY(navigatorButton(NavigatorButton::Post)->isEnabled());
        QVERIFY(navigatorButton(NavigatorButton::Cancel)->isEnabled());
        QVERIFY(!navigatorButton(NavigatorButton::Edit)->isEnabled());
        // Only the key and paste cases leave a line editor open holding the 2.
        if (auto* editor = qobject_cast<QLineEdit*>(view()->gridDelegate()->openEditor()))
            QCOMPARE(editor->text(), "2");
        // Editing has started, but nothing has reached the table yet.
        QCOMPARE(table().last(), "Nut||kg|");

        // "post" and "post cancel" both click Post, and only the latter then clicks Cancel.
        if (ending.startsWith("post"))
            navigatorButton(NavigatorButton::Post)->click();
        if (ending.endsWith("cancel"))
            navigatorButton(NavigatorButton::Cancel)->click();
        // The first Escape closes the editor but keeps the row in Edit; the second cancels the
        // row.
        if (ending == "escape") {
            QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Escape);
            QCOMPARE(query->state(), PgQuery::State::Edit);
            QTest::keyClick(view(), Qt::Key_Escape);
        }
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QVERIFY(!view()->gridDelegate()->openEditor());
        QVERIFY(!navigatorButton(NavigatorButton::Post)->isEnabled());
        // Leaving the row after it is back in Browse must add no further write, so the statement
        // list is exactly the expected one.
        QTest::keyClick(view(), Qt::Key_Up);
        QTEST(table().last(), "written");
        QTEST(writelog::written(db, "items"), "writes");
        // The grid shows what the table holds: a cancelled value is gone from the row too.
        QFETCH(QString, written);
        // Sections of "name|weight|unit|packed": section 1 is weight and section 3 is packed.
        QCOMPARE(controller()->displayText(2, Weight), written.section('|', 1, 1));
        // A null packed is compared as an empty string, matching the coalesce in table().
        QCOMPARE(query->value(2, Packed).isNull() ? QString() : query->value(2, Packed).toString(), written.section('|', 3, 3));
        QCOMPARE(boxes->messages, QStringList());
    }

    // An editor that is opened and left as it was starts nothing: the row is never in
    // editing, and leaving it writes nothing.
    void anEditorLeftUnchangedWritesNothing_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<bool>("edited");  // changed and changed back: in editing, but nothing to post
        QTest::newRow("F2, up key") << "f2" << "up" << false;
        QTest::newRow("double click, click on another row") << "double click" << "click" << false;
        QTest::newRow("F2, Enter to the next cell, up key") << "f2 enter" << "up" << false;
        QTest::newRow("typed and taken back, up key") << "f2 back" << "up" << true;
    }

    void anEditorLeftUnchangedWritesNothing()
    {
        QFETCH(QString, opening);
        QFETCH(QString, leaving);
        QFETCH(bool, edited);
        writelog::watch(db, "items");
        openGrid(false);
        view()->setCurrentIndex(cell(2, Name));
        if (opening.startsWith("f2"))
            QTest::keyClick(view(), Qt::Key_F2);
        else {
            const QPoint onCell = view()->visualRect(cell(2, Name)).center();
            // A first click makes the cell current; the double click then opens its editor.
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, onCell);
            QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, onCell);
        }
        auto* editor = qobject_cast<QLineEdit*>(view()->gridDelegate()->openEditor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), "Nut");
        if (opening.endsWith("back")) {
            QTest::keyClick(editor, Qt::Key_End);
            // Typing S and then Backspace brings the text back to "Nut". The row is still put into
            // editing, but leaving it must write nothing.
            QTest::keyClick(editor, Qt::Key_S);
            QTest::keyClick(editor, Qt::Key_Backspace);
            QCOMPARE(editor->text(), "Nut");
        }
        if (opening.endsWith("enter"))
            QTest::keyClick(editor, Qt::Key_Enter);
        // Only the typed-and-taken-back case is in Edit; opening an editor alone never is.
        QCOMPARE(query->state(), edited ? PgQuery::State::Edit : PgQuery::State::Browse);
        QCOMPARE(navigatorButton(NavigatorButton::Post)->isEnabled(), edited);
        QCOMPARE(view()->indicatorOf(2), edited ? GridTableView::RowIndicator::Editing : GridTableView::RowIndicator::Focused);
        // Up goes to the editor when one is still open, and otherwise to the view.
        if (leaving == "up")
            QTest::keyClick(view()->gridDelegate()->openEditor() ? view()->gridDelegate()->openEditor() : view(), Qt::Key_Up);
        else
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(cell(1, Name)).center());
        QCOMPARE(view()->currentIndex().row(), 1);
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QCOMPARE(writelog::written(db, "items"), QStringList());
        QCOMPARE(boxes->messages, QStringList());
    }

    void viewChangesFirstPostTheOpenEditor_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("postRefused");
        QTest::addColumn<int>("presses");  // each tries to post once
        for (const char* change : {"header click", "header dragged into the group-by box", "group-by box click", "group button click",
                                   "group row double click", "header dragged along the headers", "filter row", "filter box clear",
                                   "filter dialog"}) {
            // A double click on a group row is two presses, so a refused post is tried, and
            // reported, twice.
            const int presses = QString(change).contains("double") ? 2 : 1;
            // Every change is run once with the post succeeding and once with the post refused.
            QTest::addRow("%s", change) << QString(change) << false << presses;
            QTest::addRow("%s, post refused", change) << QString(change) << true << presses;
        }
    }

    void viewChangesFirstPostTheOpenEditor()
    {
        QFETCH(QString, change);
        QFETCH(bool, postRefused);
        openGrid(false);
        // The group cases need Unit grouping with every group open; clearing the filter box needs
        // a filter to clear first.
        if (change.startsWith("group")) {
            view()->setGroupColumns({Unit});
            controller()->expandAll();
        } else if (change == "filter box clear") {
            view()->setFilterText(Name, "t");
        }
        // Taken before the edit, so the refused case can check that the view did not change.
        const QString before = viewState();
        // displayRowOf turns Nut's data row 2 into its display row, which moves when group rows
        // come before it.
        QLineEdit* editor = typeInto(controller()->displayRowOf(2), Weight, "2.5");
        QVERIFY(editor);
        // Another session changes Nut first, so the pending post is refused with the "changed or
        // deleted by another user" message the checks below expect.
        if (postRefused)
            sandbox::execute(db, "update items set weight = 9 where name = 'Nut'");

        GridGroupByBox* box = grid->groupByBox();
        if (change == "header click") {
            QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, onHeader(Unit));
        } else if (change == "header dragged into the group-by box") {
            dragHeader(Unit, box, box->rect().center());
        } else if (change == "group-by box click") {
            // buttonRect(0) is the first button in the group-by box, the one for the Unit
            // grouping.
            QTest::mouseClick(box, Qt::LeftButton, {}, box->buttonRect(0).center());
        } else if (change == "group button click") {
            // The expand button of display row 0, the first group row.
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->gridDelegate()->expandButtonRect(0).center());
        } else if (change == "group row double click") {
            // A point on the first group row, in the Weight column.
            const QPoint onGroup = view()->visualRect(cell(0, Weight)).center();
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, onGroup);
            QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, onGroup);
        } else if (change == "header dragged along the headers") {
            dragHeader(Name, header()->viewport(), onHeader(Unit));
        } else if (change == "filter row") {
            // Typing K into the unit filter editor changes the filter.
            QTest::keyClick(header()->filterEditor(Unit), Qt::Key_K);
        } else if (change == "filter box clear") {
            QTest::mouseClick(grid->filterBox()->findChild<QToolButton*>("clearFilter"), Qt::LeftButton);
        } else {
            // Queued before the click, so it runs inside the filter dialog's modal loop, sets the
            // unit filter to kg and accepts the dialog.
            QTimer::singleShot(0, grid.get(), [] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    dialog->findChild<QLineEdit*>("filter_unit")->setText("kg");
                    dialog->accept();
                }
            });
            navigatorButton(NavigatorButton::Filter)->click();
            // Lets the events left after the dialog closes run before the checks.
            QApplication::processEvents();
        }

        // Whether or not the change went through, each filter editor in the header must show the
        // controller's current filter text.
        for (int c = 0; c < controller()->columnCount(); ++c) {
            if (auto* line = qobject_cast<QLineEdit*>(header()->filterEditor(c)))
                QCOMPARE(line->text(), controller()->filterText(c));
        }
        // A refused post reports once per press, leaves the view as it was, keeps 2.5 in the row
        // in editing, and leaves the other session's 9 in the table.
        if (postRefused) {
            QTEST(int(boxes->messages.size()), "presses");
            QVERIFY2(boxes->messages.first().contains("changed or deleted by another user"), qPrintable(boxes->messages.first()));
            QCOMPARE(viewState(), before);
            QCOMPARE(query->state(), PgQuery::State::Edit);
            QCOMPARE(controller()->displayText(2, Weight), "2.5");
            QCOMPARE(table().last(), "Nut|9|kg|");
        } else {
            QCOMPARE(boxes->messages, QStringList());
            QVERIFY(viewState() != before);
            QCOMPARE(query->state(), PgQuery::State::Browse);
            QCOMPARE(table().last(), "Nut|2.5|kg|");
            // Otherwise the focus stays on Nut's data row 2.
            if (view()->focusedDataRow() >= 0)  // not a click on a group row
                QCOMPARE(view()->focusedDataRow(), 2);
        }
    }

    // The question comes first: declined, nothing is posted or deleted and the row stays
    // in editing; confirmed, the row in editing is posted, and nothing is deleted when that fails.
    void deletingOtherRowsFirstPostsTheRowInEditing_data()
    {
        QTest::addColumn<QString>("editing");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("rows");  // the table afterwards
        QTest::addColumn<QStringList>("held");  // the query's rows afterwards, in its order
        QTest::addColumn<int>("state");         // the query's afterwards
        // The seeded table, unchanged.
        const QStringList untouched{"Bolt|0.1|buc|true", "Bolt|0.1|buc|true", "Nut||kg|"};
        const int browse = int(PgQuery::State::Browse);
        QTest::newRow("an edited row left out") << "edited" << true << QStringList{"Delete 2 records?"} << QString()
                                                << QStringList{"Nut||kg|true"} << QStringList{"Nut"} << browse;
        QTest::newRow("an edited row left out, declined") << "edited" << false << QStringList{"Delete 2 records?"} << QString()
                                                          << untouched << QStringList{"Bolt", "Bolt", "Nut"} << int(PgQuery::State::Edit);
        // With the buc filter, the new Washer and the two Bolts are shown, and the Bolts are
        // deleted. Nut is filtered out and never selected, so it survives, and the held order
        // becomes Washer, Nut.
        QTest::newRow("a new row left out, in a filtered list") << "inserted" << true << QStringList{"Delete 2 records?"} << QString()
                                                                << QStringList{"Nut||kg|", "Washer||buc|"} << QStringList{"Washer", "Nut"}
                                                                << browse;
        QTest::newRow("a new row left out, declined") << "inserted" << false << QStringList{"Delete 2 records?"} << QString()
                                                      << untouched << QStringList{"Bolt", "Washer", "Bolt", "Nut"}
                                                      << int(PgQuery::State::Insert);
        // A new row with nothing typed is dropped along with the three selected rows, leaving the
        // table empty.
        QTest::newRow("an untouched new row left out") << "untouched" << true << QStringList{"Delete 3 records?"} << QString()
                                                       << QStringList() << QStringList() << browse;
        // The post fails after the question is confirmed, so the error is shown and nothing is
        // deleted.
        QTest::newRow("an edited row that cannot be posted") << "refused" << true << QStringList{"Delete 2 records?"}
                                                             << "changed or deleted by another user"
                                                             << QStringList{"Bolt|0.1|buc|true", "Bolt|0.1|buc|true", "Nut|9|kg|"}
                                                             << QStringList{"Bolt", "Bolt", "Nut"} << int(PgQuery::State::Edit);
        QTest::newRow("an edited row that cannot be posted, declined") << "refused" << false << QStringList{"Delete 2 records?"}
                                                                       << QString()
                                                                       << QStringList{"Bolt|0.1|buc|true", "Bolt|0.1|buc|true", "Nut|9|kg|"}
                                                                       << QStringList{"Bolt", "Bolt", "Nut"} << int(PgQuery::State::Edit);
    }

    void deletingOtherRowsFirstPostsTheRowInEditing()
    {
        QFETCH(QString, editing);
        QFETCH(QString, error);
        QFETCH(bool, confirmed);
        boxes->confirmAnswer = confirmed;
        openGrid(false);
        // kept is the display row left out of the selection: Nut at row 2, or the new row at row
        // 1.
        int kept = 2;
        if (editing == "inserted") {
            view()->setFilterText(Unit, "buc");
            kept = 1;
            // Insert on display row 1 puts Washer before the second Bolt, which gives the held
            // order Bolt, Washer, Bolt, Nut.
            view()->setCurrentIndex(cell(kept, Name));
            QTest::keyClick(view(), Qt::Key_Insert);
            QTest::keyClick(view(), 'W');  // typing opens the editor
            const auto editor = [this] { return view()->gridDelegate()->openEditor(); };
            QTest::keyClicks(editor(), "asher");
            QTest::keyClick(editor(), Qt::Key_Tab);
            QTest::keyClick(editor(), Qt::Key_Tab);
            QTest::keyClicks(editor(), "buc");
            QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Enter);
            QCOMPARE(query->state(), PgQuery::State::Insert);
        } else if (editing == "untouched") {
            kept = 1;
            view()->setCurrentIndex(cell(kept, Name));
            QTest::keyClick(view(), Qt::Key_Insert);
        } else {
            view()->setCurrentIndex(cell(kept, Packed));
            // Space on Nut's packed puts the row into Edit without opening an editor.
            QTest::keyClick(view(), Qt::Key_Space);
            QCOMPARE(query->state(), PgQuery::State::Edit);
            if (editing == "refused")
                sandbox::execute(db, "update items set weight = 9 where name = 'Nut'");
        }
        QVERIFY(!view()->gridDelegate()->openEditor());
        // Ctrl+A selects every row, and the Ctrl+click takes the kept row out of the selection
        // again.
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, view()->visualRect(cell(kept, Name)).center());
        // Every display row but one must be selected before Delete is pressed.
        QCOMPARE(view()->selectionModel()->selectedRows().size(), view()->model()->rowCount() - 1);
        QTest::keyClick(view(), Qt::Key_Delete);

        QTEST(boxes->questions, "questions");
        QCOMPARE(boxes->messages.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QVERIFY2(boxes->messages.first().contains(error), qPrintable(boxes->messages.first()));
        QTEST(table(), "rows");
        QTEST(heldNames(), "held");
        QTEST(int(query->state()), "state");
        if (editing == "untouched")
            return;
        // The row that was in editing is still the current one, and in editing while it is.
        const QString keptName = editing == "inserted" ? "Washer" : "Nut";
        // The query's current record is still the kept row, by name.
        QCOMPARE(query->value(query->recNo(), Name).toString(), keptName);
        QCOMPARE(view()->currentIndex().data().toString(), keptName);
        // Under the buc filter, Nut is held by the query but not shown, which accounts for one
        // fewer data row.
        QCOMPARE(view()->controller()->dataRowCount(), heldNames().size() - (editing == "inserted" ? 1 : 0));
        // The expected indicator follows the query's state: Inserting, Editing or Focused.
        const auto indicator = query->state() == PgQuery::State::Insert ? GridTableView::RowIndicator::Inserting
                             : query->state() == PgQuery::State::Edit   ? GridTableView::RowIndicator::Editing
                                                                        : GridTableView::RowIndicator::Focused;
        QCOMPARE(view()->indicatorOf(view()->currentIndex().row()), indicator);
    }

    // Captions come from the stored values: a row in editing, new or changed, moves into
    // its group, and the captions count it, once it is posted.
    void groupCaptionsFollowPostedRowsOnly_data()
    {
        QTest::addColumn<QString>("editing");
        QTest::addColumn<QString>("info");  // the navigator's, on the row in editing
        QTest::addColumn<QStringList>("whileEditing");
        QTest::addColumn<QStringList>("posted");
        // Axe is inserted before Nut, so while it is in editing it sits under kg and no caption
        // counts it. Once posted, it moves to m, which then counts 2 rows.
        QTest::newRow("a new row") << "Axe in m before Nut" << "Record 3 of 6"
                                   << QStringList{"unit: buc (2 rows)", "Bolt", "Bolt", "unit: kg (1 row)", "Axe", "Nut",
                                                  "unit: m (1 row)", "Rope", "unit: z (1 row)", "Tape"}
                                   << QStringList{"unit: buc (2 rows)", "Bolt", "Bolt", "unit: kg (1 row)", "Nut",
                                                  "unit: m (2 rows)", "Axe", "Rope", "unit: z (1 row)", "Tape"};
        // While in editing, Nut stays under kg with the old counts. Posted, the kg group
        // disappears and m counts 2 rows.
        QTest::newRow("a row moved to another group") << "Nut to m" << "Record 3 of 5"
                                                      << QStringList{"unit: buc (2 rows)", "Bolt", "Bolt", "unit: kg (1 row)", "Nut",
                                                                     "unit: m (1 row)", "Rope", "unit: z (1 row)", "Tape"}
                                                      << QStringList{"unit: buc (2 rows)", "Bolt", "Bolt", "unit: m (2 rows)", "Nut",
                                                                     "Rope", "unit: z (1 row)", "Tape"};
        // The first Bolt moved to zz leaves buc with 1 row and opens a new zz group at the end.
        QTest::newRow("a group's first row to a new group") << "Bolt to zz" << "Record 1 of 5"
                                                            << QStringList{"unit: buc (2 rows)", "Bolt", "Bolt", "unit: kg (1 row)",
                                                                           "Nut", "unit: m (1 row)", "Rope", "unit: z (1 row)", "Tape"}
                                                            << QStringList{"unit: buc (1 row)", "Bolt", "unit: kg (1 row)", "Nut",
                                                                           "unit: m (1 row)", "Rope", "unit: z (1 row)", "Tape",
                                                                           "unit: zz (1 row)", "Bolt"};
    }

    void groupCaptionsFollowPostedRowsOnly()
    {
        QFETCH(QString, editing);
        openGroupedByUnit();
        controller()->expandAll();
        if (editing.startsWith("Axe")) {
            // The display row of Nut, so Axe is inserted just before it.
            insertBefore(int(shown().indexOf("Nut")), "Axe", "m");
        } else {
            // "Nut to m" splits into the row's name and its new unit; indexOf finds the first
            // display row with that name, so "Bolt" is the first Bolt.
            const QStringList words = editing.split(' ');
            QLineEdit* editor = typeInto(int(shown().indexOf(words.first())), Unit, words.last());
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_Enter);
        }
        // The row must still be unposted when the captions are checked.
        QVERIFY(query->state() != PgQuery::State::Browse);
        QTEST(grid->navigator()->infoText(), "info");
        QTEST(shown(), "whileEditing");
        navigatorButton(NavigatorButton::Post)->click();
        QCOMPARE(boxes->messages, QStringList());
        QTEST(shown(), "posted");
    }

    // A press on a group, or a key onto one, that first posts a row whose new values move
    // the groups acts on the group that was pressed, found by its values, and on nothing
    // when the post took it away; the focus ends on no row the user did not pick. Groups
    // buc and kg start open: buc (2 rows), Bolt, Bolt, kg (1 row), Nut, m (1 row), z (1 row).
    void aPressOnAGroupActsOnItAfterThePost_data()
    {
        QTest::addColumn<int>("edited");  // display row whose unit becomes zz
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("focus");
        const QStringList mOpened{"unit: buc (1 row)", "Bolt", "unit: kg (1 row)", "Nut", "unit: m (1 row)", "Rope",
                                  "unit: z (1 row)", "unit: zz (1 row)"};
        // Moving the second Bolt (display row 2) to zz shrinks buc to one row, so group m moves
        // from display row 5 to 4. The press aimed at row 5 still opens m.
        QTest::newRow("the button of a group the post moves up") << 2 << "button" << 5 << mOpened << "unit: m (1 row)";
        QTest::newRow("a double click on a group the post moves up") << 2 << "double click" << 5 << mOpened << "unit: m (1 row)";
        // Nut (display row 4) moves to zz and the kg group disappears. Down lands on m, which was
        // display row 5, and moves the focus without opening the group.
        QTest::newRow("Down onto a group the post moves up")
            << 4 << "down" << 5
            << QStringList{"unit: buc (2 rows)", "Bolt", "Bolt", "unit: m (1 row)", "unit: z (1 row)", "unit: zz (1 row)"}
            << "unit: m (1 row)";
        // The first Bolt moves to zz, and the click aimed at display row 4 ends on Nut, the row
        // that was there before the post.
        QTest::newRow("a click on a row the post moves up")
            << 1 << "click" << 4
            << QStringList{"unit: buc (1 row)", "Bolt", "unit: kg (1 row)", "Nut", "unit: m (1 row)", "unit: z (1 row)",
                           "unit: zz (1 row)"}
            << "Nut";
        // The pressed button belongs to kg, the group the post empties, so nothing is toggled and
        // the focus goes to zz, the group now holding Nut.
        QTest::newRow("the button of a group the post takes away")
            << 4 << "button" << 3
            << QStringList{"unit: buc (2 rows)", "Bolt", "Bolt", "unit: m (1 row)", "unit: z (1 row)", "unit: zz (1 row)"}
            << "unit: zz (1 row)";
    }

    void aPressOnAGroupActsOnItAfterThePost()
    {
        QFETCH(int, edited);
        QFETCH(QString, press);
        QFETCH(int, pressed);
        openGroupedByUnit();
        // These are display rows, so kg at row 1 is opened before buc at row 0; opening buc first
        // would push kg down to row 3.
        view()->setGroupExpanded(1, true);
        view()->setGroupExpanded(0, true);
        QCOMPARE(shown(), QStringList({"unit: buc (2 rows)", "Bolt", "Bolt", "unit: kg (1 row)", "Nut", "unit: m (1 row)", "unit: z (1 row)"}));
        QLineEdit* editor = typeInto(edited, Unit, "zz");
        QVERIFY(editor);
        // Computed from the layout before the post, which is where the user aimed.
        const QPoint onRow = view()->visualRect(cell(pressed, Weight)).center();
        if (press == "button") {
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->gridDelegate()->expandButtonRect(pressed).center());
        } else if (press == "double click") {
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, onRow);
            QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, onRow);
        } else if (press == "click") {
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, onRow);
        } else {
            // Down is sent from the open unit editor.
            QTest::keyClick(editor, Qt::Key_Down);
        }
        QCOMPARE(boxes->messages, QStringList());
        QCOMPARE(query->state(), PgQuery::State::Browse);
        // The post went through: a row now holds unit zz.
        QVERIFY2(table().join(' ').contains("|zz|"), qPrintable(table().join(' ')));
        QTEST(shown(), "rows");
        QTEST(focused(), "focus");
        QVERIFY(!view()->gridDelegate()->openEditor());
    }

    // Until it is posted, a row in editing stays where it stands, though its values would
    // sort it elsewhere or fail the filter; once posted it takes its place, or leaves.
    void aRowInEditingKeepsItsPlaceUntilPosted_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("editing");
        QTest::addColumn<QStringList>("whileEditing");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QString>("focus");
        // Sorted by name, the first row renamed to Zinc keeps its place at the top until it is
        // posted, then sorts to the end.
        QTest::newRow("sorted, an edited row") << "sorted" << "edited" << QStringList{"Zinc", "Bolt", "Nut"}
                                               << QStringList{"Bolt", "Nut", "Zinc"} << "Zinc";
        QTest::newRow("sorted, a new row") << "sorted" << "inserted" << QStringList{"Bolt", "Zinc", "Bolt", "Nut"}
                                           << QStringList{"Bolt", "Bolt", "Nut", "Zinc"} << "Zinc";
        // With the "Bo" filter, Zinc stays visible while in editing, then leaves the list once
        // posted, and the focus moves to the remaining Bolt.
        QTest::newRow("filtered, an edited row") << "filtered" << "edited" << QStringList{"Zinc", "Bolt"}
                                                 << QStringList{"Bolt"} << "Bolt";
        QTest::newRow("filtered, a new row") << "filtered" << "inserted" << QStringList{"Bolt", "Zinc", "Bolt"}
                                             << QStringList{"Bolt", "Bolt"} << "Bolt";
    }

    void aRowInEditingKeepsItsPlaceUntilPosted()
    {
        QFETCH(QString, view);
        QFETCH(QString, editing);
        openGrid(false);
        // this-> is needed because the local QString named view hides the member function.
        if (view == "sorted")
            this->view()->toggleSort(Name, Qt::NoModifier);
        else
            this->view()->setFilterText(Name, "Bo");
        if (editing == "inserted") {
            // The new row goes in at display row 1, between the two Bolts.
            insertBefore(1, "Zinc", "kg");
        } else {
            QLineEdit* editor = typeInto(0, Name, "Zinc");
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_Enter);
        }
        QTEST(shown(), "whileEditing");
        navigatorButton(NavigatorButton::Post)->click();
        QCOMPARE(boxes->messages, QStringList());
        QTEST(shown(), "posted");
        QTEST(focused(), "focus");
    }

    void spaceTogglesACheckBoxAndTheRowPostsOnLeaving()
    {
        openGrid(false);
        view()->setCurrentIndex(cell(2, 3));
        QCOMPARE(cell(2, 3).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));  // null
        QTest::keyClick(view(), Qt::Key_Space);
        // Space turns the null check box on.
        QCOMPARE(cell(2, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The toggle stays in the row until the row is left.
        QCOMPARE(table().last(), "Nut||kg|");
        QTest::keyClick(view(), Qt::Key_Up);
        QCOMPARE(table().last(), "Nut||kg|true");
    }

    void editingOneOfTwoIdenticalRowsChangesOnlyIt()
    {
        openGrid(false);
        QLineEdit* editor = typeInto(1, 1, "0.2");
        // Leaving the row posts the change; only the second of the two identical Bolts changes.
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
        // Deleting one of two identical rows leaves the other one in place.
        QTest::newRow("one of two identical rows") << QList<int>{1} << int(Qt::NoModifier) << true << "Delete 1 record?"
                                                   << QStringList{"Bolt|0.1|buc|true", "Nut||kg|"};
        // Ctrl held with Delete still asks once and deletes every selected row.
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
        boxes->confirmAnswer = confirmed;
        openGrid(false);
        // The first selected row becomes current before the other rows are added to the selection.
        view()->setCurrentIndex(cell(selected.first(), 0));
        for (int row : selected)
            view()->selectionModel()->select(cell(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The modifiers are passed to the Delete key itself.
        QTest::keyClick(view(), Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(boxes->questions, QStringList{question});
        QTEST(table(), "rows");
        QVERIFY(boxes->messages.isEmpty());
    }

    void aRowChangedByAnotherSessionIsAnErrorNotAnOverwrite()
    {
        openGrid(false);
        QLineEdit* editor = typeInto(2, 1, "7");
        // Enter commits the cell, but the row stays in editing.
        QTest::keyClick(editor, Qt::Key_Enter);
        // Another session changes the row before the post.
        sandbox::execute(db, "update items set weight = 9 where name = 'Nut'");
        navigatorButton(NavigatorButton::Post)->click();
        QCOMPARE(boxes->messages.size(), 1);
        QVERIFY2(boxes->messages.first().contains("changed or deleted by another user"), qPrintable(boxes->messages.first()));
        // The other session's value is kept, not overwritten.
        QCOMPARE(table().last(), "Nut|9|kg|");
        QCOMPARE(query->state(), PgQuery::State::Edit);
        QCOMPARE(view()->currentIndex().row(), 2);
        QCOMPARE(view()->indicatorOf(2), GridTableView::RowIndicator::Editing);

        // Nor does leaving the row get past it.
        QTest::keyClick(view()->gridDelegate()->openEditor() ? view()->gridDelegate()->openEditor() : view(), Qt::Key_Up);
        // Leaving the row tries the post again, so a second message appears and the grid stays on
        // row 2.
        QCOMPARE(boxes->messages.size(), 2);
        QCOMPARE(view()->currentIndex().row(), 2);
        QCOMPARE(table().last(), "Nut|9|kg|");
    }

    void aNewRowWithoutARequiredValueStaysInEditing()
    {
        openGrid(false);
        view()->setCurrentIndex(cell(0, 0));
        QTest::keyClick(view(), Qt::Key_Insert);
        QCOMPARE(query->state(), PgQuery::State::Insert);
        // The display row of the new row, which is checked again after the refused post.
        const int newRow = view()->currentIndex().row();
        QCOMPARE(view()->indicatorOf(newRow), GridTableView::RowIndicator::Inserting);
        QTest::keyClick(view(), 'W');  // typing opens the editor
        QTest::keyClicks(view()->gridDelegate()->openEditor(), "asher");
        // Enter commits the name, but the required unit is still empty.
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Enter);
        navigatorButton(NavigatorButton::Post)->click();
        QCOMPARE(boxes->messages.size(), 1);
        QVERIFY2(boxes->messages.first().startsWith("Field 'unit' must have a value"), qPrintable(boxes->messages.first()));
        QCOMPARE(query->state(), PgQuery::State::Insert);
        QCOMPARE(view()->indicatorOf(newRow), GridTableView::RowIndicator::Inserting);
        QVERIFY(!table().join(' ').contains("Washer"));

        // Completed, it posts.
        QLineEdit* editor = typeInto(newRow, 2, "buc");
        // Leaving the completed row posts it.
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QVERIFY2(table().contains("Washer||buc|"), qPrintable(table().join(" / ") + boxes->messages.join(" / ")));
    }

    void theInsertKeyStartsARowInAnEmptyTable()
    {
        sandbox::execute(db, "delete from items");
        openGrid(false);
        QCOMPARE(view()->model()->rowCount(), 0);
        QTest::keyClick(view(), Qt::Key_Insert);
        QCOMPARE(view()->indicatorOf(0), GridTableView::RowIndicator::Inserting);
        // Typing B on the view opens the name editor; the two Tabs then reach unit.
        QTest::keyClick(view(), 'B');
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Tab);
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Tab);
        QTest::keyClicks(view()->gridDelegate()->openEditor(), "kg");
        QTest::keyClick(view()->gridDelegate()->openEditor(), Qt::Key_Enter);
        QCOMPARE(table(), QStringList());  // not before Post
        navigatorButton(NavigatorButton::Post)->click();
        QCOMPARE(table(), QStringList({"B||kg|"}));
        QVERIFY(boxes->messages.isEmpty());
    }

    void aRefusedValueKeepsTheFocusAndTheEditor()
    {
        openGrid(false);
        // Text that is not a number, typed into Bolt's weight.
        QLineEdit* editor = typeInto(0, 1, "heavy");
        // Down is an attempt to hand the value over; it is refused, so the current cell and the
        // editor stay where they are.
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(boxes->messages.size(), 1);
        QVERIFY2(boxes->messages.first().contains("'heavy'"), qPrintable(boxes->messages.first()));
        QCOMPARE(view()->currentIndex(), cell(0, 1));
        QCOMPARE(view()->gridDelegate()->openEditor(), editor);
        QCOMPARE(table().first(), "Bolt|0.1|buc|true");
    }

    // A value the field refuses stays in its editor, whatever takes the focus, and the focus
    // comes back to it. The error is shown once for each attempt to hand the value over:
    // the grid's own actions and leaving for elsewhere in the window are attempts; merely
    // focusing another part of the grid, or another window, is none.
    void aRefusedValueSurvivesAFocusChange_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("attempts");
        QTest::newRow("another row's cell") << "cell" << 1;
        QTest::newRow("the filter row, then typing there") << "filter row" << 1;
        QTest::newRow("a header click") << "header" << 1;
        QTest::newRow("a box elsewhere in the window") << "elsewhere" << 1;
        QTest::newRow("another window") << "window" << 0;
    }

    void aRefusedValueSurvivesAFocusChange()
    {
        QFETCH(QString, focus);
        openGrid(false);
        const QString before = viewState();
        // A QPointer becomes null if the editor is deleted, which the later check relies on.
        const QPointer<QLineEdit> editor = typeInto(0, Weight, "heavy");
        QVERIFY(editor);
        // A separate top-level window, used for the case where another window is activated.
        QWidget other;
        // A child of the grid, so it lies in the same window as the grid.
        QLineEdit elsewhere(grid.get());
        elsewhere.show();
        if (focus == "cell") {
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(cell(2, Name)).center());
        } else if (focus == "filter row") {
            QWidget* filter = header()->filterEditor(Unit);
            QTest::mouseClick(filter, Qt::LeftButton, {}, filter->rect().center());
            QTest::keyClick(filter, Qt::Key_K);
        } else if (focus == "header") {
            QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, onHeader(Unit));
        } else if (focus == "elsewhere") {
            QTest::mouseClick(&elsewhere, Qt::LeftButton);
        } else {
            other.show();
            // Activating another window is not an attempt to hand the value over, so no message is
            // expected.
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        // Lets the queued focus handling run before the messages are counted.
        QApplication::processEvents();
        QTEST(int(boxes->messages.size()), "attempts");
        for (const QString& error : boxes->messages)
            QVERIFY2(error.contains("'heavy'"), qPrintable(error));
        QVERIFY2(editor && view()->gridDelegate()->openEditor() == editor, "the editor was closed");
        QCOMPARE(editor->text(), "heavy");
        if (focus != "window")
            QVERIFY2(QApplication::focusWidget() == editor, "the focus is elsewhere");
        QCOMPARE(viewState(), before);
        QCOMPARE(view()->currentIndex(), cell(0, Weight));
        QCOMPARE(table().first(), "Bolt|0.1|buc|true");
    }

    // Leaving the grid for elsewhere in the window hands the typed value over, as leaving
    // the cell does; the row stays in editing until it is left.
    void aValueIsHandedOverWhenTheFocusLeavesTheGrid()
    {
        openGrid(false);
        const QPointer<QLineEdit> editor = typeInto(0, Weight, "2.5");
        QVERIFY(editor);
        QLineEdit elsewhere(grid.get());
        elsewhere.show();
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(boxes->messages, QStringList());
        QVERIFY(!view()->gridDelegate()->openEditor());
        // The grid shows 2.5 while the row stays in Edit and the table is unchanged.
        QCOMPARE(controller()->displayText(0, Weight), "2.5");
        QCOMPARE(query->state(), PgQuery::State::Edit);
        QCOMPARE(table().first(), "Bolt|0.1|buc|true");
    }

    // The grid shows no group separators, so typing reads none: "." is a decimal point
    // where the locale does not group digits with it, and refused where it does; text that
    // reads as no number is refused.
    void typedNumbersReadTheDecimalPointOnly_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // empty when refused
        // In ro_RO the point is the digit group separator, so typing it is refused.
        QTest::newRow("ro_RO point") << "ro_RO" << "0.125" << "";
        QTest::newRow("ro_RO comma") << "ro_RO" << "0,125" << "0.125";
        QTest::newRow("ro_RO point before three digits") << "ro_RO" << "1.500" << "";
        QTest::newRow("ro_RO grouped and decimal") << "ro_RO" << "1.234,5" << "";
        QTest::newRow("de_DE point") << "de_DE" << "1.500" << "";
        // The comma is read as the decimal point, and an exponent is accepted, so -2,5e3 is stored
        // as -2500.
        QTest::newRow("de_DE comma") << "de_DE" << "-2,5e3" << "-2500";
        QTest::newRow("en_US point") << "en_US" << "0.125" << "0.125";
        QTest::newRow("en_US comma") << "en_US" << "1,500" << "";
        // The C locale does not group digits with a point, so 1.500 reads as 1.5.
        QTest::newRow("C point") << "C" << "1.500" << "1.5";
        QTest::newRow("C comma") << "C" << "1,500" << "";
        // Infinities and NaN are refused even where they would parse as numbers.
        QTest::newRow("C inf") << "C" << "inf" << "";
        QTest::newRow("ro_RO NaN") << "ro_RO" << "NaN" << "";
        QTest::newRow("en_US minus infinity") << "en_US" << "-INF" << "";
    }

    void typedNumbersReadTheDecimalPointOnly()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // Set before openGrid, so the grid reads typed numbers with this locale; cleanup restores
        // C.
        QLocale::setDefault(QLocale(locale));
        openGrid(false);
        QLineEdit* editor = typeInto(0, 1, typed);
        QTest::keyClick(editor, Qt::Key_Down);
        if (stored.isEmpty()) {
            QCOMPARE(boxes->messages.size(), 1);
            // The message begins with the typed text in quotes, as in "'0.125' is not a valid ".
            QVERIFY2(boxes->messages.first().startsWith(QString("'%1' is not a valid ").arg(typed)), qPrintable(boxes->messages.first()));
            QCOMPARE(table().first(), "Bolt|0.1|buc|true");
        } else {
            QCOMPARE(boxes->messages, QStringList());
            QVERIFY2(table().contains("Bolt|" + stored + "|buc|true"), qPrintable(table().join(' ')));
        }
    }

    void aReadOnlyQueryCannotBeEdited()
    {
        openGrid(true);
        view()->setCurrentIndex(cell(2, 0));
        QTest::keyClick(view(), Qt::Key_F2);
        // Neither F2 nor typing opens an editor on a read-only query.
        QTest::keyClicks(view(), "x");
        QVERIFY(!view()->gridDelegate()->openEditor());
        QTest::keyClick(view(), Qt::Key_Space);
        view()->setCurrentIndex(cell(2, 3));
        // Space on the check box column must not toggle it either.
        QTest::keyClick(view(), Qt::Key_Space);
        QTest::keyClick(view(), Qt::Key_Insert);
        QTest::keyClick(view(), Qt::Key_Delete);
        for (NavigatorButton b : {NavigatorButton::Insert, NavigatorButton::Delete, NavigatorButton::Edit, NavigatorButton::Post,
                                  NavigatorButton::Cancel})
            QVERIFY(!navigatorButton(b)->isEnabled());
        // Calling editRow directly must not start editing either.
        view()->editRow();
        QCOMPARE(query->state(), PgQuery::State::Browse);
        // Insert added no row and Delete removed none, and neither asked a question.
        QCOMPARE(query->recordCount(), 3);
        QVERIFY(boxes->questions.isEmpty());
        QVERIFY(boxes->messages.isEmpty());
        QCOMPARE(table(), QStringList({"Bolt|0.1|buc|true", "Bolt|0.1|buc|true", "Nut||kg|"}));
    }
};

QTEST_MAIN(GridEditingTest)
#include "test_grid_editing.moc"
