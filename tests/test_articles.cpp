/*
 * Exercises the article list form fArticole against a fresh company database for each test. init
 * creates the database, signs in through SignedInForms, shows the form and wraps its grid in a
 * GridDriver; cleanup releases the driver and then the forms. Tests type, click and press keys
 * through the driver. They then compare the grid, the dataset state, the messages and questions
 * captured in forms, and rows read back with sandbox::query. Twins, two rows equal in name, unit
 * and weight, check that edits and deletes reach one row by its hidden id. Several tests switch
 * the default locale to Romanian and restore it with a scope guard.
 */
#include "articles/u_fArticole.h"
#include "db/PgQuery.h"
#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "grid/GridHeader.h"
#include "grid/GridNavigator.h"
#include "grid/GridTableView.h"
#include "support/GridDriver.h"
#include "support/Sandbox.h"
#include "support/SignedInForms.h"
#include "support/WriteLog.h"
#include "widgets/ClickableLabel.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <algorithm>

// The article list against its own company database, driven through its grid.
class ArticlesTest : public QObject {
    Q_OBJECT

    QString db;
    // The driver works on fArticole's grid, so it is created after the form is shown and released
    // before forms in cleanup.
    std::unique_ptr<SignedInForms> forms;
    std::unique_ptr<GridDriver> grid;

    // Column positions in the grid view; they index cells, header sections and group columns.
    enum Column { Articol, Stocabil, CodArticol, CodNC, CodBare, GrNeta, GrBruta, CapacitateL, TaraOrig, UM };

    QList<QStringList> rowsNamed(const QString& name)
    {
        // Ordered by weight, so after one twin's edit the smaller value comes first:
        // 0.123456789012345 before 1.5. A null code reads back as an empty QString.
        return sandbox::query(db, "select articol, greutate_neta::text, um, cod_art from articol where articol = $1 order by greutate_neta", {name});
    }

    void addTwins(const QString& name)
    {
        // Both rows get identical visible values; only the id column, used by later queries, tells
        // them apart.
        sandbox::execute(db, "insert into articol (articol, da_nu_stocabil, um, greutate_neta) values ($1, true, 'buc', 1.5), ($1, true, 'buc', 1.5)", {name});
    }

    void reopen()
    {
        // Closing and showing again reloads the list, so rows inserted straight into the database
        // appear in the grid.
        fArticole->close();
        fArticole->show();
    }

private slots:
    void init()
    {
        // Each test gets its own database, so inserted rows and edits never reach the next test.
        db = sandbox::createCompanyDatabase();
        forms = std::make_unique<SignedInForms>(db);
        fArticole->show();
        grid = std::make_unique<GridDriver>(fArticole->cxGrid1);
    }

    void cleanup()
    {
        grid.reset();
        forms.reset();
    }

    void listsEveryArticleByName()
    {
        // The count checks that the list holds every row, and the first cell checks that the rows
        // are sorted by name.
        const int count = sandbox::query(db, "select count(*) from articol").first().first().toInt();
        QCOMPARE(fArticole->dsArticol->recordCount(), count);
        QVERIFY(count > 100);
        const QList<QStringList> first = sandbox::query(db, "select articol from articol order by articol limit 1");
        QCOMPARE(grid->cell(0, Articol).data().toString(), first.first().first());
        // The header of this column shows the field name as it stands.
        QCOMPARE(fArticole->cxGrid1DBTableView1->model()->headerData(CapacitateL, Qt::Horizontal).toString(), "CapacitateL");
        QCOMPARE(forms->messages, QStringList());
    }

    // In Romanian, Ș follows S and precedes T.
    void aClickOnTheArticleHeaderSortsInTheUsersLanguage()
    {
        // Inserted out of order; by code point order Ș would come after Zmeura, so only a Romanian
        // comparison puts it between Sare and Tei.
        for (const char* name : {"Zmeura", "Ștergător", "Sare", "Tei", "Ardei"})
            sandbox::execute(db, "insert into articol (articol, da_nu_stocabil, um) values ($1, true, 'buc')", {QString::fromUtf8(name)});
        reopen();
        const QLocale before;
        QLocale::setDefault(QLocale("ro_RO"));
        // The guard restores the default locale even when a check fails and returns, keeping later
        // tests on their own locale.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        GridHeader* header = fArticole->cxGrid1DBTableView1->gridHeader();
        // The click lands on the middle of the Articol section label, half a label height down.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(Articol) + header->sectionSize(Articol) / 2, header->labelHeight() / 2));
        const QStringList names{"Ardei", "Sare", "Ștergător", "Tei", "Zmeura"};
        QStringList sorted;
        // Only the five inserted names are collected, so the order of the database's own rows does
        // not matter.
        for (int row = 0; row < fArticole->cxGrid1DBTableView1->model()->rowCount(); ++row) {
            const QString name = grid->cell(row, Articol).data().toString();
            if (names.contains(name))
                sorted << name;
        }
        QCOMPARE(sorted, names);
    }

    void editedWeightIsWrittenWhenTheRowIsLeft()
    {
        addTwins("Zz twin");
        // The hidden key tells the twins apart: the edit changes one row in place.
        const QString byKey = "select id::text, greutate_neta::text from articol where articol = 'Zz twin' order by id";
        const QList<QStringList> before = sandbox::query(db, byKey);
        reopen();
        const int row = grid->rowOf(Articol, "Zz twin");
        QVERIFY(row >= 0);
        // Fifteen decimals check that the weight reaches the database without rounding.
        QVERIFY(grid->type(row, GrNeta, "0.123456789012345"));
        // Return closes the cell editor, but the row is still in editing, so the database is
        // unchanged, as checked next.
        grid->key(Qt::Key_Return);
        QCOMPARE(rowsNamed("Zz twin"), QList<QStringList>({{"Zz twin", "1.5", "buc", QString()}, {"Zz twin", "1.5", "buc", QString()}}));
        grid->key(Qt::Key_Up);  // another row: the edit is posted
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(rowsNamed("Zz twin"), QList<QStringList>({{"Zz twin", "0.123456789012345", "buc", QString()},
                                                          {"Zz twin", "1.5", "buc", QString()}}));
        const QList<QStringList> after = sandbox::query(db, byKey);
        QCOMPARE(after.size(), 2);
        // The same ids before and after show the update changed a row in place rather than
        // deleting and inserting one.
        QCOMPARE(after[0][0], before[0][0]);
        QCOMPARE(after[1][0], before[1][0]);
        // Exactly one of the two twins kept 1.5.
        QVERIFY((after[0][1] == "1.5") != (after[1][1] == "1.5"));
        reopen();
        // Read again: the twins come in the server's order, which "order by articol" leaves open.
        QList<double> weights;
        for (int row = 0; row < fArticole->cxGrid1DBTableView1->model()->rowCount(); ++row) {
            if (grid->cell(row, Articol).data().toString() == "Zz twin")
                weights << grid->cell(row, GrNeta).data(Qt::EditRole).toDouble();
        }
        // Sorted, because the grid order of the twins is not fixed.
        std::sort(weights.begin(), weights.end());
        QCOMPARE(weights, QList<double>({0.123456789012345, 1.5}));
    }

    // Where "." groups digits, a weight typed as "1.500" is refused, not stored as 1.5.
    void aWeightWithAGroupingPointIsRefused()
    {
        const QLocale before;
        QLocale::setDefault(QLocale("ro_RO"));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        sandbox::execute(db, "insert into articol (articol, da_nu_stocabil, um, greutate_neta) values ('Zz weight', true, 'buc', 2)");
        reopen();
        const int row = grid->rowOf(Articol, "Zz weight");
        QVERIFY(row >= 0);
        // In ro_RO the point groups digits, so 1.500 could mean 1500; the form refuses it when the
        // row is left.
        QVERIFY(grid->type(row, GrNeta, "1.500"));
        grid->key(Qt::Key_Up);
        QCOMPARE(forms->messages, QStringList{"'1.500' is not a valid number here: type 1500 or 1,5."});
        // The refused value leaves the stored weight at 2.
        QCOMPARE(rowsNamed("Zz weight"), QList<QStringList>({{"Zz weight", "2", "buc", QString()}}));

        forms->messages.clear();
        // The comma is the Romanian decimal separator, so 1,5 is stored as 1.5.
        QVERIFY(grid->type(row, GrNeta, "1,5"));
        grid->key(Qt::Key_Up);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(rowsNamed("Zz weight"), QList<QStringList>({{"Zz weight", "1.5", "buc", QString()}}));
    }

    // The first keystroke puts the article into editing, so Post writes the value still in
    // its editor, with one statement; Cancel after a later keystroke brings back what was
    // posted; an editor opened and left as it was writes nothing.
    void theFirstKeystrokePutsTheArticleIntoEditing()
    {
        // From here on, writelog::written reports the statements run against articol.
        writelog::watch(db, "articol");
        // The last article by name serves as an existing row to edit.
        const QString last = sandbox::query(db, "select max(articol) from articol").first().first();
        const auto stored = [&] { return sandbox::query(db, "select greutate_neta::text from articol where articol = $1", {last}).first().first(); };
        const QString before = stored();
        const int row = grid->rowOf(Articol, last);
        QToolButton* post = fArticole->cxGrid1->navigator()->button(NavigatorButton::Post);
        QToolButton* cancel = fArticole->cxGrid1->navigator()->button(NavigatorButton::Cancel);
        QCOMPARE(grid->editingLook(), "focused Edit");

        // overtype replaces the cell text with 7; this first keystroke already switches the
        // dataset to Edit, while the database still holds the old value.
        QLineEdit* editor = grid->overtype(row, GrNeta, "7");
        QVERIFY(editor);
        QCOMPARE(editor->text(), "7");
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Edit);
        QCOMPARE(grid->editingLook(), "editing Post Cancel");
        QCOMPARE(stored(), before);
        // Post writes the value still in the open editor, and the log shows a single UPDATE.
        QTest::mouseClick(post, Qt::LeftButton);
        QCOMPARE(stored(), "7");
        QCOMPARE(writelog::written(db, "articol"), QStringList{"UPDATE"});
        QCOMPARE(grid->editingLook(), "focused Edit");

        QVERIFY(grid->overtype(row, GrNeta, "9"));
        QCOMPARE(grid->editingLook(), "editing Post Cancel");
        // Cancel after a later keystroke discards the 9 and brings back the posted 7.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(grid->cell(row, GrNeta).data(Qt::EditRole).toDouble(), 7.0);
        QCOMPARE(grid->editingLook(), "focused Edit");

        grid->focus(row, CodBare);
        // F2 opens an editor without changing its text; the look and the dataset state stay as
        // before, and leaving the row adds no statement to the log.
        grid->key(Qt::Key_F2);
        QVERIFY(fArticole->cxGrid1DBTableView1->gridDelegate()->openEditor());
        QCOMPARE(grid->editingLook(), "focused Edit");
        grid->key(Qt::Key_Up);
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Browse);
        QCOMPARE(stored(), "7");
        QCOMPARE(writelog::written(db, "articol"), QStringList{"UPDATE"});
        QCOMPARE(forms->messages, QStringList());
    }

    void deletingOneOfTwinsDeletesOnlyIt()
    {
        addTwins("Zz twin");
        const QString keys = "select id::text from articol where articol = 'Zz twin' order by id";
        const QList<QStringList> before = sandbox::query(db, keys);
        reopen();
        grid->focus(grid->rowOf(Articol, "Zz twin"), Articol);
        // Declined first: the question is asked once and both twins stay.
        forms->confirmAnswer = false;
        // Ctrl+Delete asks before deleting the focused record.
        grid->key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(forms->questions.size(), 1);
        QCOMPARE(rowsNamed("Zz twin").size(), 2);
        forms->confirmAnswer = true;
        grid->key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(rowsNamed("Zz twin").size(), 1);
        // The other twin stays as it was, under its own key.
        QVERIFY(before.contains(sandbox::query(db, keys).first()));
    }

    // Declined, the table stays as it was and the article in editing stays in editing.
    void deletingOtherArticlesKeepsTheOneInEditing_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QList<QStringList>>("articles");
        // Confirmed, Alfa and Gama go and Beta keeps its posted flag true; declined, all three
        // stay false, because Beta's edit is still pending.
        QTest::newRow("confirmed") << true << QList<QStringList>{{"Zz Beta", "true"}};
        QTest::newRow("declined") << false << QList<QStringList>{{"Zz Alfa", "false"}, {"Zz Beta", "false"}, {"Zz Gama", "false"}};
    }

    void deletingOtherArticlesKeepsTheOneInEditing()
    {
        QFETCH(bool, confirmed);
        const QLocale before;
        QLocale::setDefault(QLocale("ro_RO"));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        sandbox::execute(db, "insert into articol (articol, da_nu_stocabil, um) values ('Zz Alfa', false, 'buc'), ('Zz Beta', false, 'buc'), ('Zz Gama', false, 'buc')");
        reopen();
        forms->confirmAnswer = confirmed;
        // Typing "zz " into the Articol filter leaves only the three new rows.
        QTest::keyClicks(fArticole->cxGrid1DBTableView1->gridHeader()->filterEditor(Articol), "zz ");
        QCOMPARE(fArticole->cxGrid1DBTableView1->model()->rowCount(), 3);
        const int beta = grid->rowOf(Articol, "Zz Beta");
        grid->focus(beta, Stocabil);
        // Space toggles Beta's Stocabil check box, putting the dataset into Edit.
        grid->key(Qt::Key_Space);
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Edit);
        // Ctrl+A selects every filtered row and a Ctrl-click on Beta drops it from the selection,
        // leaving the two rows the question counts.
        grid->key(Qt::Key_A, Qt::ControlModifier);
        grid->click(beta, Articol, Qt::ControlModifier);
        grid->key(Qt::Key_Delete);
        QCOMPARE(forms->questions, QStringList{"Delete 2 records?"});
        QCOMPARE(forms->messages, QStringList());
        // QTEST compares the query with the row's articles column.
        QTEST(sandbox::query(db, "select articol, da_nu_stocabil::text from articol where articol like 'Zz%' order by articol"), "articles");
        QCOMPARE(fArticole->cxGrid1DBTableView1->currentIndex().siblingAtColumn(Articol).data().toString(), "Zz Beta");
        // Confirming posts Beta's change as well, so the dataset ends in Browse; declining keeps
        // it in Edit with the filter still showing all three.
        QCOMPARE(fArticole->dsArticol->state(), confirmed ? PgQuery::State::Browse : PgQuery::State::Edit);
        QCOMPARE(fArticole->cxGrid1DBTableView1->model()->rowCount(), confirmed ? 1 : 3);
    }

    // Grouped by unit, a new row shows where it was inserted and moves no caption: every
    // group keeps its caption and its rows until the new row is posted.
    void anInsertInAGroupedListMovesNoCaption()
    {
        const QLocale before;
        QLocale::setDefault(QLocale("ro_RO"));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        GridTableView* view = fArticole->cxGrid1DBTableView1;
        view->setGroupColumns({UM});
        const auto shown = [&] {
            QStringList rows;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                rows << grid->cell(row, Articol).data().toString();
            return rows;
        };
        // Before any group is expanded, each row is one group, so shown() lists the captions.
        const QStringList captions = shown();
        QVERIFY(captions.size() > 2);
        view->setGroupExpanded(1, true);
        view->setGroupExpanded(0, true);
        const QStringList rows = shown();
        // Example: captions A, B and C, with A holding three articles, give rows A, a1, a2, a3, B
        // and so on; B is at 4, so inserted is 3.
        const int inserted = int(rows.indexOf(captions[1])) - 1;  // the last row of the first group
        grid->focus(inserted, Articol);
        grid->key(Qt::Key_Insert);
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Insert);
        QVERIFY(grid->type(inserted, Articol, QString::fromUtf8("Șurub nou")));
        grid->key(Qt::Key_Return);
        QStringList withNewRow = shown();
        // Taking the new row out must give back the list before the insert, captions and rows
        // alike.
        QCOMPARE(withNewRow.takeAt(inserted), QString::fromUtf8("Șurub nou"));
        QCOMPARE(withNewRow, rows);
        QCOMPARE(forms->messages, QStringList());
    }

    void aHeaderClickPostsTheOpenCellBeforeSorting()
    {
        addTwins("Zz twin");
        reopen();
        // The code stays open in the cell when the header is clicked.
        QVERIFY(grid->type(grid->rowOf(Articol, "Zz twin"), CodArticol, "ZZ-1"));
        GridHeader* header = fArticole->cxGrid1DBTableView1->gridHeader();
        const QPoint onLabel(header->sectionViewportPosition(CodArticol) + header->sectionSize(CodArticol) / 2, header->labelHeight() / 2);
        // Makes sure the click point falls inside the header viewport, so the click cannot miss
        // the label.
        QVERIFY(header->viewport()->rect().contains(onLabel));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onLabel);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(fArticole->cxGrid1DBTableView1->controller()->sortColumn(), int(CodArticol));
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Browse);
        // Exactly one twin got the code, so the open cell was posted before sorting.
        QCOMPARE(sandbox::query(db, "select count(*) from articol where articol = 'Zz twin' and cod_art = 'ZZ-1'").first().first(), "1");
    }

    void deletingATwinThatAnArrivalRefersToDeletesTheOther_data()
    {
        QTest::addColumn<QString>("referred");
        // Each row makes a different twin the referred one, so the result does not depend on which
        // twin the grid focuses.
        QTest::newRow("the first") << "select min(id) from articol where articol = 'Zz twin'";
        QTest::newRow("the second") << "select max(id) from articol where articol = 'Zz twin'";
    }

    void deletingATwinThatAnArrivalRefersToDeletesTheOther()
    {
        QFETCH(QString, referred);
        addTwins("Zz twin");
        // Links one line of the first arrival document to the chosen twin, which the database then
        // keeps from being deleted.
        sandbox::execute(db, "insert into doc_intrare_linie (doc_intrare_id, articol_id, um, cant, pret_unitar)"
                             " select min(id), (" + referred + "), 'buc', 1, 1 from doc_intrare");
        const QList<QStringList> referredId = sandbox::query(db, referred);
        reopen();
        grid->focus(grid->rowOf(Articol, "Zz twin"), Articol);
        grid->key(Qt::Key_Delete);
        QCOMPARE(forms->messages, QStringList());
        // Only the referred twin remains, so the delete removed the other one.
        QCOMPARE(sandbox::query(db, "select id::text from articol where articol = 'Zz twin'"), referredId);
        // The dataset count matches the table, so the deleted row also left the grid.
        QCOMPARE(fArticole->dsArticol->recordCount(), sandbox::query(db, "select count(*) from articol").first().first().toInt());
    }

    void newRowNeedsItsRequiredValues()
    {
        grid->focus(0, Articol);
        grid->key(Qt::Key_Insert);
        // Quotes and an apostrophe in the name check that they are sent as data.
        QLineEdit* editor = grid->type(0, Articol, QString::fromUtf8("Șurub \"special\" l'x"));
        QVERIFY(editor);
        grid->key(Qt::Key_Return);
        grid->key(Qt::Key_Down);  // leaving the row posts it: the flag and the unit are missing
        QCOMPARE(forms->messages, QStringList{"Field 'da_nu_stocabil' must have a value."});
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Insert);
        // With the flag set directly, the next post stops at the next missing field, the unit.
        fArticole->dsArticol->fieldByName("da_nu_stocabil").setValue(true);
        grid->key(Qt::Key_Down);
        QCOMPARE(forms->messages.last(), "Field 'um' must have a value.");
        QCOMPARE(rowsNamed(QString::fromUtf8("Șurub \"special\" l'x")).size(), 0);
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Insert);
        grid->type(fArticole->cxGrid1DBTableView1->currentIndex().row(), UM, "buc");
        grid->key(Qt::Key_Return);
        grid->key(Qt::Key_Down);
        // Still two messages means the third post raised none, and the row was stored.
        QCOMPARE(forms->messages.size(), 2);
        QCOMPARE(rowsNamed(QString::fromUtf8("Șurub \"special\" l'x")).size(), 1);
    }

    void refusedWriteKeepsTheRowInEditing()
    {
        // Gives the first article the code TAKEN, so giving the same code to the last one is
        // refused as a duplicate key.
        sandbox::execute(db, "update articol set cod_art = 'TAKEN' where articol = (select min(articol) from articol)");
        reopen();
        const int row = grid->rowOf(Articol, sandbox::query(db, "select max(articol) from articol").first().first());
        QVERIFY(grid->type(row, CodArticol, "TAKEN"));
        grid->key(Qt::Key_Return);
        grid->key(Qt::Key_Up);
        QCOMPARE(forms->messages.size(), 1);
        QVERIFY2(forms->messages.first().contains("duplicate key"), qPrintable(forms->messages.first()));
        // A refused write leaves the dataset in Edit on the same row.
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Edit);
        QCOMPARE(fArticole->cxGrid1DBTableView1->currentIndex().row(), row);
        grid->key(Qt::Key_Escape);  // closes the open cell
        grid->key(Qt::Key_Escape);  // abandons the row
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Browse);
    }

    void changedElsewhereIsAnErrorAndTheOtherChangeSurvives()
    {
        addTwins("Zz twin");
        reopen();
        const int row = grid->rowOf(Articol, "Zz twin");
        QVERIFY(grid->type(row, UM, "kg"));
        grid->key(Qt::Key_Return);
        // Another writer changes both twins while the edit is open, so posting finds its row
        // changed.
        sandbox::execute(db, "update articol set greutate_neta = 9 where articol = 'Zz twin'");
        grid->key(Qt::Key_Up);
        QCOMPARE(forms->messages.size(), 1);
        QVERIFY(forms->messages.first().contains("changed or deleted by another user"));
        // Both twins show the other writer's 9 and keep buc: the edit to kg was not written.
        QCOMPARE(rowsNamed("Zz twin"), QList<QStringList>({{"Zz twin", "9", "buc", QString()}, {"Zz twin", "9", "buc", QString()}}));
    }

    void closingWithARowInEditingWritesNothing()
    {
        addTwins("Zz twin");
        reopen();
        QVERIFY(grid->type(grid->rowOf(Articol, "Zz twin"), UM, "kg"));
        grid->key(Qt::Key_Return);
        // Closing with the row still in editing discards the edit and closes the dataset.
        fArticole->close();
        QCOMPARE(rowsNamed("Zz twin").first().at(2), "buc");
        QVERIFY(!fArticole->dsArticol->active());
    }

    void exportWritesOpensAndShowsTheWorkbook()
    {
        // A short date holding "/" checks that the proposed file name cannot end up in a
        // subfolder.
        QLocale::setDefault(QLocale("en_US"));  // a short date with "/"
        const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        QCOMPARE(fArticole->LabelPathSave->text(), "LabelPathSave");
        // With nullopt as the answer, nothing is written or opened and the label keeps its text.
        forms->saveAnswer = std::nullopt;
        QTest::mouseClick(fArticole->ButtonExportExcel, Qt::LeftButton);
        QCOMPARE(forms->opened, QStringList());
        QCOMPARE(fArticole->LabelPathSave->text(), "LabelPathSave");
        QVERIFY(forms->proposed.first().startsWith(forms->documents() + "/FisaContAnalitic_"));
        QVERIFY(forms->proposed.first().endsWith(".xlsx"));
        // In the documents folder itself, whatever the locale's short date holds.
        QCOMPARE(QFileInfo(forms->proposed.first()).path(), forms->documents());
        QCOMPARE(forms->filters, QStringList{"*.xlsx"});

        // A .csv answer is written as .xlsx, as the written path shows.
        forms->saveAnswer = forms->documents() + "/Articole.csv";
        QTest::mouseClick(fArticole->ButtonExportExcel, Qt::LeftButton);
        const QString written = forms->documents() + "/Articole.xlsx";
        QCOMPARE(forms->messages, QStringList());
        QVERIFY(QFile::exists(written));
        QCOMPARE(forms->opened, QStringList{written});
        QCOMPARE(fArticole->LabelPathSave->text(), written);
        // Clicking the label opens the workbook again.
        QTest::mouseClick(fArticole->LabelPathSave, Qt::LeftButton);
        QCOMPARE(forms->opened, QStringList({written, written}));
        reopen();
        // The label keeps its path after the form is reopened.
        QCOMPARE(fArticole->LabelPathSave->text(), written);
    }

    // A long path is cut in the label; the window keeps its width and the click opens the whole.
    void aLongPathLeavesTheWindowItsWidth()
    {
        const int width = fArticole->width();
        const QString folder = forms->documents() + "/";
        // Example: a 20-character folder gives 150 n's, so with .xlsx the path is exactly 175
        // characters.
        const QString written = folder + QString(175 - folder.size() - 5, u'n') + ".xlsx";
        forms->saveAnswer = written;
        QTest::mouseClick(fArticole->ButtonExportExcel, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(fArticole->LabelPathSave->text(), written);
        QCoreApplication::processEvents();  // the layout settles
        QCOMPARE(fArticole->width(), width);
        QVERIFY(fArticole->LabelPathSave->geometry().right() < width);
        // The shown text is cut with an ellipsis, while text() keeps the full path.
        QVERIFY(fArticole->LabelPathSave->shownText().contains(u'…'));
        QTest::mouseClick(fArticole->LabelPathSave, Qt::LeftButton);
        QCOMPARE(forms->opened, QStringList({written, written}));
    }
};

QTEST_MAIN(ArticlesTest)
#include "test_articles.moc"
