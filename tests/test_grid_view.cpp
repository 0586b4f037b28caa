/*
 * Drives a DataGrid over a query on a sandbox database with Qt Test and checks what a user sees
 * and does. Each test calls openGrid, which builds a fresh query and grid over the fruits table,
 * binds the columns, applies the shared style sheet and options, shows and activates the window,
 * then opens the query; cleanup destroys both after every test. The helpers read state back: names
 * lists each visible row through the view controller, while pixel and cellShows sample a grab of
 * the viewport. initTestCase creates the database, its five rows and the style sheet once, so
 * tests that change the sheet or a row restore it with a scope guard. LabelRecorder sits between
 * the header and its style to capture the option each caption is drawn with.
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
#include "support/QueryGrid.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleOptionHeader>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Keeps the last header label that each section hands to the style.
class LabelRecorder : public QProxyStyle {
public:
    // Records only CE_HeaderLabel options, keyed by section, so a repaint overwrites earlier
    // entries and the map ends with the last draw of each section. The call is then passed on to
    // the base style, so painting itself is unchanged.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option); header && element == CE_HeaderLabel)
            labels.insert(header->section, *header);
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Mutable because drawControl must be const to override QStyle.
    mutable QMap<int, QStyleOptionHeader> labels;
};

// The grid as a user sees and drives it: style sheet colours and fonts, sorting by a
// header click, captions that do not fit cut at their end, grouping by dragging a header
// into the group-by box, the filter row applied at each keystroke with its filter box,
// the filter row's room under the captions, the navigator and its info panel, the filter
// dialog, Enter moving to the next cell, and the model's roles the delegate and header read.
class GridViewTest : public QObject {
    Q_OBJECT

    enum Column { Name, Kind, Price, Fresh };

    // Identifies the sandbox database for the whole run; tests also use it to run SQL in their
    // restore guards.
    QString db;
    // Opened once in initTestCase and shared by every query that openGrid makes.
    std::unique_ptr<PgConnection> connection;
    std::unique_ptr<PgQuery> query;
    // Reset before query in cleanup, since the grid was bound to that query by showQuery.
    std::unique_ptr<DataGrid> grid;
    // Shared by all tests and handed to each grid by pointer, so a test that edits one of its
    // styles must put it back.
    GridTableViewStyleSheet sheet;

    GridTableView* view() { return grid->view(); }
    GridViewController* controller() { return view()->controller(); }
    GridHeader* header() { return view()->gridHeader(); }
    QToolButton* button(NavigatorButton which) { return grid->navigator()->button(which); }

    // Walks the controller's rows rather than the model's: a group row gives its caption, such as
    // "kind: tree (3 rows)", and a data row gives the Name text of its dataRow.
    QStringList names()
    {
        QStringList shown;
        for (int r = 0; r < controller()->rowCount(); ++r) {
            const GridViewController::Row row = controller()->row(r);
            shown << (row.isGroup ? controller()->groupRowText(r) : controller()->displayText(row.dataRow, Name));
        }
        return shown;
    }

    // A point on a column's header label, in the header viewport's coordinates.
    QPoint onHeader(int column)
    {
        // Uses labelHeight rather than the header's height, so the point stays on the caption and
        // not on a filter editor shown below it.
        return QPoint(header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2, header()->labelHeight() / 2);
    }

    // Where a point of another widget lies for the header's viewport.
    QPoint inHeaderViewport(QWidget* widget, const QPoint& pos) { return header()->viewport()->mapFromGlobal(widget->mapToGlobal(pos)); }

    // Samples 6 px in from the cell's right edge at mid-height, away from the left-aligned text,
    // so the colour returned is the cell's background.
    QColor pixel(int row, int column)
    {
        // Grabbing renders the viewport anew, so changes made since the last paint show up.
        const QImage image = view()->viewport()->grab().toImage();
        return image.pixelColor(view()->columnViewportPosition(column) + view()->columnWidth(column) - 6,
                                view()->rowViewportPosition(row) + view()->rowHeight(row) / 2);
    }

    // Whether a pixel of `color` lies within a cell, as the viewport shows it.
    bool cellShows(int row, int column, const QColor& color)
    {
        // Scans every pixel of the cell and returns at the first exact colour match; a text colour
        // counts as shown once any glyph pixel has exactly that colour.
        const QImage image = view()->viewport()->grab().toImage();
        const QRect cell(view()->columnViewportPosition(column), view()->rowViewportPosition(row), view()->columnWidth(column),
                         view()->rowHeight(row));
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (image.pixelColor(x, y) == color)
                    return true;
            }
        }
        return false;
    }

    // The order of steps matters: the columns are bound before the style and options are set, and
    // the query opens only once the window is shown and active, so its rows arrive in a live view.
    void openGrid(const GridViewOptions& options)
    {
        // Ordered by id, which gives the base order Pear, apple, Melon, grape, Lemon that the
        // unsorted expectations use.
        query = makeQuery("dsFruits", connection.get(), {"select name, kind, price, fresh from fruits order by id"},
                          {{"name", DataType::WideString, 40, true}, {"kind", DataType::WideString, 10},
                           {"price", DataType::Float}, {"fresh", DataType::Boolean}});
        grid = std::make_unique<DataGrid>();
        // Name gets a caption and width 150, Price a caption and width 90; kind and fresh get
        // neither, so their headers show the field name and the default width.
        showQuery(*view(), *query, {{"name", "Name", 150}, {"kind"}, {"price", "Price", 90}, {"fresh"}});
        view()->setGridStyleSheet(&sheet);
        view()->setOptions(options);
        grid->resize(700, 400);
        grid->show();
        // The window must be active so keystrokes and focus reach the view and the current row
        // paints in the Selection colour rather than Inactive.
        QApplication::setActiveWindow(grid.get());
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        query->open();
        view()->setFocus();
    }

    // Turns on every option the tests rely on; a test that needs one off copies this and clears
    // that field.
    static GridViewOptions fullOptions()
    {
        GridViewOptions o;
        o.navigatorVisible = true;
        o.infoPanelVisible = true;
        o.filterRowVisible = true;
        o.groupByBoxVisible = true;
        o.goToNextCellOnEnter = true;
        o.indicatorVisible = true;
        o.filterCaseInsensitive = true;
        return o;
    }

private slots:
    // Runs once before all tests, so the table and the sheet are shared by every test function and
    // data row.
    void initTestCase()
    {
        // Fixes the default locale so number text such as "Price < 5" does not depend on the
        // machine.
        QLocale::setDefault(QLocale::c());
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        sandbox::execute(db, "create table fruits (id int, name varchar(40), kind varchar(10), price double precision, fresh boolean)");
        // Mixed-case names make sorting case-insensitive in effect (apple, grape, Lemon, Melon,
        // Pear), and grape's null fresh gives a "(no value)" group.
        sandbox::execute(db, "insert into fruits values (1, 'Pear', 'tree', 4.5, true), (2, 'apple', 'tree', 3, false),"
                             " (3, 'Melon', 'vine', 9.25, true), (4, 'grape', 'vine', 12, null), (5, 'Lemon', 'tree', 7, true)");
        // The header font; aNarrowHeaderShowsTheStartOfItsCaption measures the cut caption with
        // it.
        QFont bold(QStringLiteral("Sans Serif"));
        bold.setPixelSize(11);
        bold.setBold(true);
        sheet.caption = "Test";
        // Each style gets a distinct colour so a sampled pixel tells which style painted it.
        sheet.styles.Background.color = QColor(255, 251, 240);
        sheet.styles.Content.color = QColor(10, 10, 10);
        sheet.styles.ContentEven.color = QColor(217, 234, 247);
        sheet.styles.ContentEven.textColor = QColor(0, 0, 0);
        sheet.styles.ContentOdd.color = QColor(234, 243, 251);
        sheet.styles.Group.color = QColor(241, 239, 226);
        sheet.styles.Header.color = QColor(49, 106, 197);
        sheet.styles.Header.textColor = QColor(255, 255, 255);
        sheet.styles.Header.font = bold;
        sheet.styles.Selection.color = QColor(12, 34, 56);
        sheet.styles.Inactive.color = QColor(164, 196, 235);
        sheet.styles.FilterBox.color = QColor(255, 255, 225);
    }

    // Runs after every test function and data row, so the next openGrid starts from a new grid and
    // query.
    void cleanup()
    {
        grid.reset();
        query.reset();
    }

    void paintsWithTheStyleSheet()
    {
        openGrid(fullOptions());
        const QAbstractItemModel* model = view()->model();
        // Row 2 counts as even and row 3 as odd, counting from 0; row 0 is also even but is
        // checked below as the selected row.
        QCOMPARE(model->index(2, Name).data(Qt::BackgroundRole).value<QColor>(), QColor(217, 234, 247));
        QCOMPARE(model->index(3, Name).data(Qt::BackgroundRole).value<QColor>(), QColor(234, 243, 251));
        QCOMPARE(model->index(2, Name).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
        QVERIFY(model->headerData(Name, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model->headerData(Name, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(49, 106, 197));
        QCOMPARE(model->headerData(Name, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));

        // On screen: even and odd rows, the focused row selected, inactive once the focus is gone.
        QCOMPARE(pixel(2, Name), QColor(217, 234, 247));
        QCOMPARE(pixel(3, Name), QColor(234, 243, 251));
        // Row 0 is current after the query opens and the view has the focus, so it shows the
        // Selection colour.
        QCOMPARE(pixel(0, Name), QColor(12, 34, 56));
        // Moving the focus to the navigator leaves the view unfocused, and the current row
        // switches to the Inactive colour.
        grid->navigator()->setFocus();
        QCOMPARE(pixel(0, Name), QColor(164, 196, 235));
        // The Background style reaches the viewport through its palette's Base role.
        QCOMPARE(view()->viewport()->palette().color(QPalette::Base), QColor(255, 251, 240));

        // Grouping by kind leaves two collapsed group rows, so row 1 is the vine group and shows
        // the Group colour.
        view()->setGroupColumns({Kind});
        QCOMPARE(pixel(1, Price), QColor(241, 239, 226));
        QCOMPARE(model->index(1, Name).data(Qt::BackgroundRole).value<QColor>(), QColor(241, 239, 226));
    }

    // A style changed and applied again shows on screen, its background and its text, on
    // a data row and on a group row.
    void aChangedStyleShowsOnScreen_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<int>("row");
        QTest::newRow("odd data row") << false << 3;
        QTest::newRow("group row") << true << 1;
    }

    // Row 3 is an odd data row, ungrouped; row 1 is the vine group row once grouped by kind.
    void aChangedStyleShowsOnScreen()
    {
        QFETCH(bool, grouped);
        QFETCH(int, row);
        openGrid(fullOptions());
        if (grouped)
            view()->setGroupColumns({Kind});
        // A reference into the shared sheet, so the scope guard writes the original style back for
        // the tests that follow.
        GridStyle& style = grouped ? sheet.styles.Group : sheet.styles.ContentOdd;
        const GridStyle kept = style;
        const auto restore = qScopeGuard([&] { style = kept; });
        const QColor background(10, 200, 30), text(200, 20, 90);
        // Confirms the text colour is absent before the change, so the later check proves the
        // change took effect.
        QVERIFY(!cellShows(row, Name, text));
        style.color = background;
        style.textColor = text;
        // Setting the sheet again is what applies the edited style to the view.
        view()->setGridStyleSheet(&sheet);
        // Background is sampled in the Kind column, while the text colour is searched for in Name,
        // which holds the group caption or the fruit name.
        QCOMPARE(pixel(row, Kind), background);
        QVERIFY(cellShows(row, Name, text));
    }

    void aHeaderClickSortsAndAgainReverses()
    {
        openGrid(fullOptions());
        // kind has no caption in showQuery, so the header falls back to the field name.
        QCOMPARE(header()->model()->headerData(Kind, Qt::Horizontal).toString(), "kind");  // no caption: the field name
        QCOMPARE(header()->sectionSize(Name), 150);
        QCOMPARE(header()->sectionSize(Kind), GridTableView::kDefaultColumnWidth);

        // The first click sorts ascending; apple precedes grape and Lemon regardless of case.
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, onHeader(Name));
        QCOMPARE(names(), QStringList({"apple", "grape", "Lemon", "Melon", "Pear"}));
        QCOMPARE(header()->sortIndicatorSection(), int(Name));
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, onHeader(Name));
        QCOMPARE(names(), QStringList({"Pear", "Melon", "Lemon", "grape", "apple"}));
        QCOMPARE(header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Ctrl+click on the sorted column clears the sort, bringing back the query's id order.
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, Qt::ControlModifier, onHeader(Name));
        QCOMPARE(names(), QStringList({"Pear", "apple", "Melon", "grape", "Lemon"}));
    }

    void aHeaderBorderDraggedResizesTheColumn()
    {
        openGrid(fullOptions());
        // The last pixel of the Name section: its start plus 150 minus 1.
        const QPoint border(header()->sectionViewportPosition(Name) + header()->sectionSize(Name) - 1, header()->labelHeight() / 2);
        QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, border);
        QTest::mouseMove(header()->viewport(), border + QPoint(40, 0));
        QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, border + QPoint(40, 0));
        // Dragged 40 px right: 150 + 40 = 190.
        QCOMPARE(header()->sectionSize(Name), 190);
        QCOMPARE(controller()->column(Name).width, 190);
        QVERIFY(controller()->groupColumns().isEmpty());
        // Pressing and releasing on the border neither sorts nor groups.
        QCOMPARE(controller()->sortColumn(), -1);  // a resize is no click
    }

    // A caption narrower than its column reads from its start, cut at its end with "…";
    // one that fits stays whole. Seen as the header hands each label to the style.
    void aNarrowHeaderShowsTheStartOfItsCaption()
    {
        openGrid(fullOptions());
        // Declared before the guard, so the guard detaches the style before the recorder is
        // destroyed.
        LabelRecorder recorder;
        header()->setStyle(&recorder);
        const auto restore = qScopeGuard([&] { header()->setStyle(nullptr); });
        // 32 px is too narrow for the bold caption "Price", which forces it to be cut.
        header()->resizeSection(Price, 32);
        // repaint is synchronous, so the labels are recorded before the checks read them.
        header()->viewport()->repaint();
        QCOMPARE(recorder.labels.value(Name).text, "Name");
        const QStyleOptionHeader price = recorder.labels.value(Price);
        QVERIFY2(price.text.startsWith("Pr") && price.text.endsWith(u'…'), qPrintable(price.text));
        // The cut text, measured in the header font, must fit the rect the style was given.
        QVERIFY(QFontMetrics(*sheet.styles.Header.font).horizontalAdvance(price.text) <= price.rect.width());
        QCOMPARE(price.textAlignment, Qt::AlignLeft | Qt::AlignVCenter);
    }

    void draggingHeadersGroupsUngroupsAndMovesColumns()
    {
        openGrid(fullOptions());
        GridGroupByBox* box = grid->groupByBox();
        // The box centre is mapped into the header viewport's coordinates, because all of the
        // drag's mouse events go to the header viewport even where the point lies over the box.
        const QPoint intoBox = inHeaderViewport(box, box->rect().center());
        QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, onHeader(Kind));
        QTest::mouseMove(header()->viewport(), inHeaderViewport(box, QPoint(40, 10)));
        QTest::mouseMove(header()->viewport(), intoBox);
        QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, intoBox);
        QCOMPARE(controller()->groupColumns(), QList<int>({Kind}));
        // tree holds Pear, apple and Lemon, vine holds Melon and grape; new groups start
        // collapsed.
        QCOMPARE(names(), QStringList({"kind: tree (3 rows)", "kind: vine (2 rows)"}));

        // Open a group by its button, close it with the keyboard.
        const QRect button = view()->gridDelegate()->expandButtonRect(1);
        // Clicks the expand button of row 1, the vine group, whose members then show in query
        // order.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(names(), QStringList({"kind: tree (3 rows)", "kind: vine (2 rows)", "Melon", "grape"}));
        // With the open vine group current, Left collapses it again.
        view()->setCurrentIndex(view()->model()->index(1, 0));
        QTest::keyClick(view(), Qt::Key_Left);
        QCOMPARE(names(), QStringList({"kind: tree (3 rows)", "kind: vine (2 rows)"}));

        // A second level, then out of the box again.
        QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, onHeader(Fresh));
        // A point 30 px past the first group button's right edge drops Fresh after Kind, making a
        // second level.
        const QPoint afterFirst = inHeaderViewport(box, box->buttonRect(0).topRight() + QPoint(30, 2));
        QTest::mouseMove(header()->viewport(), afterFirst);
        QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, afterFirst);
        QCOMPARE(controller()->groupColumns(), QList<int>({Kind, Fresh}));

        const QPoint onButton = box->buttonRect(0).center();
        // The viewport's centre, mapped into the box's coordinates, because the drag's events go
        // to the box.
        const QPoint outside = box->mapFromGlobal(view()->viewport()->mapToGlobal(view()->viewport()->rect().center()));
        QTest::mousePress(box, Qt::LeftButton, {}, onButton);
        QTest::mouseMove(box, outside);
        QTest::mouseRelease(box, Qt::LeftButton, {}, outside);
        // Dragging the Kind button out of the box removes that level and keeps Fresh.
        QCOMPARE(controller()->groupColumns(), QList<int>({Fresh}));
        // Clears grouping so the next drag along the headers moves a column instead.
        view()->setGroupColumns({});

        // Along the headers: the column moves, keeping its width.
        QTest::mousePress(header()->viewport(), Qt::LeftButton, {}, onHeader(Name));
        QTest::mouseMove(header()->viewport(), onHeader(Price));
        QTest::mouseRelease(header()->viewport(), Qt::LeftButton, {}, onHeader(Price));
        // Column numbers follow the visual order: after the move, position 2 holds the name field.
        QCOMPARE(controller()->column(Price).fieldName, "name");
        QCOMPARE(header()->sectionSize(Price), 150);
        // With Name moved to position 2, kind shifts to position 0 and price to 1.
        QCOMPARE(controller()->headerText(0), "kind");
    }

    void theFilterRowNarrowsAtEachKeystroke()
    {
        openGrid(fullOptions());
        // Each column has its own filter editor in the header; a null editor would make the cast
        // fail the QVERIFY.
        auto* editor = qobject_cast<QLineEdit*>(header()->filterEditor(Name));
        QVERIFY(editor);
        // The filter box stays hidden until some filter is set.
        QVERIFY(grid->filterBox()->isHidden());
        // Matched case-insensitively, 'M' keeps Melon and Lemon.
        QTest::keyClick(editor, 'M');
        QCOMPARE(names(), QStringList({"Melon", "Lemon"}));
        // "MO" keeps only Lemon: "LeMOn" contains it, while "Melon" does not.
        QTest::keyClick(editor, 'O');
        QCOMPARE(names(), QStringList({"Lemon"}));
        QVERIFY(!grid->filterBox()->isHidden());
        QCOMPARE(grid->filterBox()->text(), "Name contains 'MO'");
        // The info text counts only the rows that pass the filter.
        QCOMPARE(grid->navigator()->infoText(), "Record 1 of 1");

        auto* price = qobject_cast<QLineEdit*>(header()->filterEditor(Price));
        // The Price placeholder hints at comparison operators such as ">=".
        QVERIFY(price->placeholderText().contains(">="));
        // Lemon's price is 7, so "<5" combined with the Name filter leaves no row.
        QTest::keyClicks(price, "<5");
        QCOMPARE(names(), QStringList());
        QCOMPARE(grid->filterBox()->text(), "Name contains 'MO' and Price < 5");

        // The clear button empties every filter editor, hides the box and brings back all rows in
        // query order.
        QTest::mouseClick(grid->filterBox()->clearButton(), Qt::LeftButton);
        QCOMPARE(names(), QStringList({"Pear", "apple", "Melon", "grape", "Lemon"}));
        QCOMPARE(editor->text(), QString());
        QVERIFY(grid->filterBox()->isHidden());
    }

    // Shown or hidden on a grid already on screen, the filter row takes its room under the
    // captions and gives it back: the rows start below it.
    void theFilterRowMakesRoomUnderTheCaptions()
    {
        GridViewOptions options = fullOptions();
        options.filterRowVisible = false;
        // Opened without the filter row so the captions' height alone can be measured.
        openGrid(options);
        const int captions = header()->height();
        options.filterRowVisible = true;
        // The options are changed on a grid that is already shown.
        view()->setOptions(options);
        QWidget* editor = header()->filterEditor(Name);
        QVERIFY(editor);
        // The header grows by exactly one editor's height.
        QCOMPARE(header()->height(), captions + editor->height());
        // geometry().bottom() is inclusive, hence the +1: the rows start on the first line below
        // the header.
        QCOMPARE(view()->viewport()->y(), header()->geometry().bottom() + 1);
        options.filterRowVisible = false;
        view()->setOptions(options);
        QCOMPARE(header()->height(), captions);
        QCOMPARE(view()->viewport()->y(), header()->geometry().bottom() + 1);
    }

    // What the delegate and the header read instead of the view controller. Grouped by
    // kind with the first group open: a group row, three data rows, a closed group row.
    void theModelAnswersRowsAndColumnsByItsRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("row");  // -1: the column's header
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("answer");
        // Asked on the Price column of a group row: the row kind does not depend on the column.
        QTest::newRow("a group row's kind") << int(GridRole::RowKind) << 0 << int(Price) << QVariant(int(GridRowKind::Group));
        QTest::newRow("a data row's kind") << int(GridRole::RowKind) << 1 << int(Name) << QVariant(int(GridRowKind::Data));
        QTest::newRow("a group row's level") << int(GridRole::Level) << 0 << int(Name) << QVariant(0);
        QTest::newRow("a data row's level inside it") << int(GridRole::Level) << 1 << int(Name) << QVariant(1);
        QTest::newRow("an open group") << int(GridRole::Expanded) << 0 << int(Name) << QVariant(true);
        // Row 4 is the vine group; only group 0 was opened, so it is closed. The rows are tree
        // group 0, Pear 1, apple 2, Lemon 3 and vine group 4.
        QTest::newRow("a closed group") << int(GridRole::Expanded) << 4 << int(Fresh) << QVariant(false);
        QTest::newRow("a data row is neither") << int(GridRole::Expanded) << 1 << int(Name) << QVariant();
        QTest::newRow("group text in the first cell") << int(GridRole::GroupText) << 0 << int(Name) << QVariant("kind: tree (3 rows)");
        // Group text is answered in any cell of a group row, the last as well as the first.
        QTest::newRow("group text in the last cell") << int(GridRole::GroupText) << 4 << int(Fresh) << QVariant("kind: vine (2 rows)");
        QTest::newRow("no group text on a data row") << int(GridRole::GroupText) << 1 << int(Name) << QVariant();
        // Rows given as -1 read headerData for the column instead of a cell.
        QTest::newRow("a text column") << int(GridRole::Storage) << -1 << int(Name) << QVariant(int(StorageClass::Text));
        QTest::newRow("a float column") << int(GridRole::Storage) << -1 << int(Price) << QVariant(int(StorageClass::Float));
        QTest::newRow("a Boolean column") << int(GridRole::Storage) << -1 << int(Fresh) << QVariant(int(StorageClass::Boolean));
        QTest::newRow("a column's field") << int(GridRole::FieldName) << -1 << int(Kind) << QVariant("kind");
        QTest::newRow("a column's filter") << int(GridRole::FilterText) << -1 << int(Price) << QVariant("<100");
        QTest::newRow("a column without filter") << int(GridRole::FilterText) << -1 << int(Name) << QVariant(QString());
    }

    void theModelAnswersRowsAndColumnsByItsRoles()
    {
        QFETCH(int, role);
        QFETCH(int, row);
        QFETCH(int, column);
        openGrid(fullOptions());
        // Every price is at most 12, so "<100" keeps all five rows while giving Price a filter
        // text to report.
        view()->setFilterText(Price, "<100");
        view()->setGroupColumns({Kind});
        view()->setGroupExpanded(0, true);
        const QAbstractItemModel* model = view()->model();
        QTEST(row < 0 ? model->headerData(column, Qt::Horizontal, role) : model->index(row, column).data(role), "answer");
    }

    // A group row that has the focus keeps it when the rows change around it, wherever
    // that moves it, rather than leaving it to whatever row takes its place.
    void aFocusedGroupRowKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a filter keystroke that takes rows above it") << "filter";
        QTest::newRow("a sort that moves it up") << "sort";
    }

    void aFocusedGroupRowKeepsTheFocus()
    {
        QFETCH(QString, change);
        openGrid(fullOptions());
        // Grouped by fresh; the first toggle sorts ascending and the second descending, which puts
        // the True group first.
        view()->setGroupColumns({Fresh});
        view()->toggleSort(Fresh, {});
        view()->toggleSort(Fresh, {});  // descending
        view()->setGroupExpanded(0, true);
        // The open True group has three rows, followed by the False group (apple) and the null
        // group (grape).
        QCOMPARE(names(), QStringList({"fresh: True (3 rows)", "Pear", "Melon", "Lemon", "fresh: False (1 row)", "fresh: (no value) (1 row)"}));
        // Focuses the False group at row 4, in the Price column.
        view()->setCurrentIndex(view()->model()->index(4, Price));
        // Filtering Name by 'a' keeps Pear, apple and grape and drops Melon and Lemon above the
        // focused row, so it moves up from row 4.
        if (change == "filter")
            QTest::keyClick(header()->filterEditor(Name), Qt::Key_A);
        else
            view()->toggleSort(Fresh, {});
        // Proves the row really moved, so the focus check below is not met just by staying at row
        // 4.
        QVERIFY(names().indexOf("fresh: False (1 row)") != 4);
        QCOMPARE(view()->currentIndex().siblingAtColumn(Name).data().toString(), "fresh: False (1 row)");
        QCOMPARE(view()->currentIndex().column(), int(Price));
    }

    // Sorting and filtering move the rows under the focus, which stays with its row; the
    // dataset's row stays the focused one. A sort keeps the selection; a filter resets it.
    void aSortOrFilterKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("focusedRow");
        QTest::addColumn<QStringList>("selected");
        // Sorted by name, Melon lands at row 3, and the selection of Melon and Lemon survives.
        QTest::newRow("sort") << "sort" << 3 << QStringList({"Lemon", "Melon"});
        // "on" keeps Melon and Lemon; the filter resets the selection to the focused Melon row.
        QTest::newRow("filter") << "filter" << 0 << QStringList({"Melon"});
    }

    void aSortOrFilterKeepsTheFocus()
    {
        QFETCH(QString, change);
        openGrid(fullOptions());
        // Row 2 is Melon; setting it current also selects it, next to the Lemon row selected
        // below.
        view()->setCurrentIndex(view()->model()->index(2, Price));
        view()->selectionModel()->select(view()->model()->index(4, Name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // recNo counts from 0, so 2 is Melon's dataset row; the last check shows the change did
        // not move it.
        QCOMPARE(query->recNo(), 2);
        if (change == "sort") {
            QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, onHeader(Name));
            QCOMPARE(names(), QStringList({"apple", "grape", "Lemon", "Melon", "Pear"}));
        } else {
            QTest::keyClicks(header()->filterEditor(Name), "on");
            QCOMPARE(names(), QStringList({"Melon", "Lemon"}));
        }
        QTEST(view()->currentIndex().row(), "focusedRow");
        QCOMPARE(view()->currentIndex().column(), int(Price));
        QCOMPARE(view()->currentIndex().siblingAtColumn(Name).data().toString(), "Melon");
        QStringList selected;
        for (const QModelIndex& index : view()->selectionModel()->selectedRows(Name))
            selected << index.data().toString();
        selected.sort();
        QTEST(selected, "selected");
        QCOMPARE(query->recNo(), 2);
    }

    // A focused row hidden in a collapsed group hands the focus to the group, in its column.
    void groupingHandsTheFocusToTheGroupThatHidesTheRow()
    {
        openGrid(fullOptions());
        // Melon, at row 2, falls into the vine group, which is collapsed once grouping starts.
        view()->setCurrentIndex(view()->model()->index(2, Price));
        view()->setGroupColumns({Kind});
        QCOMPARE(names(), QStringList({"kind: tree (3 rows)", "kind: vine (2 rows)"}));
        // The focus passes to row 1, the vine group, still in the Price column.
        QCOMPARE(view()->currentIndex().row(), 1);
        QCOMPARE(view()->currentIndex().column(), int(Price));
    }

    // Selected group rows come through a sort with their groups.
    void aSortKeepsSelectedGroupRows()
    {
        openGrid(fullOptions());
        view()->setGroupColumns({Kind});
        QCOMPARE(names(), QStringList({"kind: tree (3 rows)", "kind: vine (2 rows)"}));
        // The vine group is current and the tree group is added to the selection, giving two
        // selected rows.
        view()->setCurrentIndex(view()->model()->index(1, Price));
        view()->selectionModel()->select(view()->model()->index(0, Name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view()->toggleSort(Kind, {});
        // The second toggle makes the sort descending, which puts vine first.
        view()->toggleSort(Kind, {});
        QCOMPARE(names(), QStringList({"kind: vine (2 rows)", "kind: tree (3 rows)"}));
        QCOMPARE(view()->currentIndex().row(), 0);
        QCOMPARE(view()->currentIndex().column(), int(Price));
        QCOMPARE(view()->selectionModel()->selectedRows().size(), 2);
    }

    // A click on another row posts the row in editing first. When the post moves the rows,
    // the clicked row takes the focus and the selection wherever it now stands, not the
    // row that came under the mouse.
    void aClickAfterAPostThatMovesTheRowsSelectsTheClickedRow()
    {
        openGrid(fullOptions());
        // The test posts a new price for Pear, so the guard writes the original 4.5 back for later
        // tests.
        const auto restore = qScopeGuard([&] { sandbox::execute(db, "update fruits set price = 4.5 where name = 'Pear'"); });
        // Ascending by price: apple 3, Pear 4.5, Lemon 7, Melon 9.25, grape 12.
        view()->toggleSort(Price, {});
        QCOMPARE(names(), QStringList({"apple", "Pear", "Lemon", "Melon", "grape"}));
        view()->setCurrentIndex(view()->model()->index(1, Price));
        // F2 opens the editor on Pear's price.
        QTest::keyClick(view(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(view()->gridDelegate()->openEditor());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "10");
        // Clicks Melon at row 3. Posting 10 moves Pear between Melon (9.25) and grape (12), so
        // Melon moves up to row 2 and Pear comes under the mouse at row 3.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(view()->model()->index(3, Name)).center());
        // Browse state shows that the edit was posted before the click took effect.
        QCOMPARE(query->state(), PgQuery::State::Browse);
        QCOMPARE(names(), QStringList({"apple", "Lemon", "Melon", "Pear", "grape"}));
        QCOMPARE(view()->currentIndex().siblingAtColumn(Name).data().toString(), "Melon");
        const QModelIndexList selected = view()->selectionModel()->selectedRows(Name);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), "Melon");
    }

    void theNavigatorMovesAndCounts()
    {
        openGrid(fullOptions());
        // Read by these checks as visible then enabled: Insert is hidden, while Refresh is shown
        // but disabled.
        view()->setNavigatorButton(NavigatorButton::Insert, false, true);
        view()->setNavigatorButton(NavigatorButton::Refresh, true, false);
        view()->setNavigatorButton(NavigatorButton::Append, true, true);  // never shown, even when asked
        QVERIFY(button(NavigatorButton::Insert)->isHidden());
        QVERIFY(button(NavigatorButton::Append)->isHidden());
        QVERIFY(!button(NavigatorButton::Refresh)->isEnabled());
        QVERIFY(!button(NavigatorButton::Delete)->isHidden());

        // The info text counts from 1 while recNo counts from 0: "Record 2 of 5" goes with recNo
        // 1.
        QCOMPARE(grid->navigator()->infoText(), "Record 1 of 5");
        QVERIFY(!button(NavigatorButton::Prior)->isEnabled());
        button(NavigatorButton::Next)->click();
        QCOMPARE(grid->navigator()->infoText(), "Record 2 of 5");
        QCOMPARE(query->recNo(), 1);
        // The bookmark saved at recNo 1 is where GotoBookmark returns after Last.
        button(NavigatorButton::SaveBookmark)->click();
        button(NavigatorButton::Last)->click();
        QCOMPARE(grid->navigator()->infoText(), "Record 5 of 5");
        QVERIFY(!button(NavigatorButton::Next)->isEnabled());
        button(NavigatorButton::GotoBookmark)->click();
        QCOMPARE(query->recNo(), 1);
        button(NavigatorButton::First)->click();
        QCOMPARE(grid->navigator()->infoText(), "Record 1 of 5");
        // Only the focused row carries the Focused indicator.
        QCOMPARE(view()->indicatorOf(0), GridTableView::RowIndicator::Focused);
        QCOMPARE(view()->indicatorOf(1), GridTableView::RowIndicator::None);
    }

    void theFilterDialogSetsConditionsWithoutAFilterRow()
    {
        GridViewOptions options = fullOptions();
        options.filterRowVisible = false;
        openGrid(options);
        // Without the filter row the header creates no filter editors.
        QVERIFY(!header()->filterEditor(Name));
        bool answered = false;
        // The click blocks inside the dialog's modal loop; this zero-delay timer fires within that
        // loop, finds the dialog and fills it in.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Editors are found by object name, "filter_" followed by the field name; "TREE"
            // matches tree case-insensitively.
            dialog->findChild<QLineEdit*>("filter_kind")->setText("TREE");
            auto* fresh = dialog->findChild<QComboBox*>("filter_fresh");
            fresh->setCurrentIndex(fresh->findText("True"));
            answered = true;
            dialog->accept();
        });
        button(NavigatorButton::Filter)->click();
        // Shows the lambda ran and accepted the dialog before the click returned.
        QVERIFY(answered);
        // kind tree and fresh true: Pear and Lemon match, while apple is not fresh.
        QCOMPARE(names(), QStringList({"Pear", "Lemon"}));
        QCOMPARE(grid->filterBox()->text(), "kind contains 'TREE' and fresh = true");
    }

    void enterMovesToTheNextCell_data()
    {
        QTest::addColumn<bool>("goToNextCell");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("editorOpen");
        // Each QPoint holds the column in x and the row in y.
        QTest::newRow("next column") << true << QPoint(Name, 0) << QPoint(Kind, 0) << false;
        // Enter on the last column wraps to the first column of the next row.
        QTest::newRow("last column to the next row") << true << QPoint(Fresh, 0) << QPoint(Name, 1) << false;
        // With the option off, Enter stays on the cell and opens its editor.
        QTest::newRow("without the option Enter edits") << false << QPoint(Name, 0) << QPoint(Name, 0) << true;
    }

    void enterMovesToTheNextCell()
    {
        QFETCH(bool, goToNextCell);
        QFETCH(QPoint, from);
        GridViewOptions options = fullOptions();
        options.goToNextCellOnEnter = goToNextCell;
        openGrid(options);
        view()->setCurrentIndex(view()->model()->index(from.y(), from.x()));
        QTest::keyClick(view(), Qt::Key_Return);
        QFETCH(QPoint, to);
        QCOMPARE(view()->currentIndex(), view()->model()->index(to.y(), to.x()));
        QTEST(view()->gridDelegate()->openEditor() != nullptr, "editorOpen");
    }
};

QTEST_MAIN(GridViewTest)
#include "test_grid_view.moc"
