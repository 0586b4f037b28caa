/*
 * Drives the declaration settings screen the way a user does and checks config_intrastat directly
 * after each step. init gives every test a fresh company database, signs in, shows the declaration
 * screen and wraps the settings grid in a GridDriver; cleanup releases the driver before the forms
 * it drives. Each test opens the settings with showSettings, acts through keys, clicks and the
 * grid navigator, then compares settings() with what should be stored. forms collects the messages
 * and questions shown and supplies the answers to confirmations and save dialogs.
 */
#include "db/PgQuery.h"
#include "declaration/u_fIntrastat.h"
#include "declaration/u_fIntrastatDetalii.h"
#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "grid/GridFilterBox.h"
#include "grid/GridHeader.h"
#include "grid/GridHeaderFilterList.h"
#include "grid/GridNavigator.h"
#include "grid/GridTableView.h"
#include "support/GridDriver.h"
#include "support/Sandbox.h"
#include "support/SignedInForms.h"
#include "support/WriteLog.h"

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// The declaration settings: config_intrastat edited in place from the declaration screen.
class SettingsTest : public QObject {
    Q_OBJECT

    QString db;
    std::unique_ptr<SignedInForms> forms;
    std::unique_ptr<GridDriver> grid;

    // Grid column indexes, in the order of config_intrastat's first five columns.
    enum Column { LastName, FirstName, Email, Phone, DeliveryTerms };

    // Reads three columns sorted by last_name, then phone, so comparisons don't depend on the
    // grid's row order. Unset values are expected as QString().
    QList<QStringList> settings()
    {
        return sandbox::query(db, "select last_name, phone, delivery_terms_code from config_intrastat order by last_name, phone");
    }

    // cxButton5 on the declaration screen opens the settings form, or raises it if it is already
    // open.
    void showSettings()
    {
        QTest::mouseClick(fIntrastat->cxButton5, Qt::LeftButton);
    }

private slots:
    // A new database for each test keeps one test's edits from reaching the next.
    void init()
    {
        db = sandbox::createCompanyDatabase();
        forms = std::make_unique<SignedInForms>(db);
        fIntrastat->show();
        grid = std::make_unique<GridDriver>(fIntrastatDetalii->cxGrid1);
    }

    void cleanup()
    {
        // The driver is released first, while the forms whose grid it drives still exist.
        grid.reset();
        forms.reset();
    }

    void opensFromTheDeclarationScreenWithItsOptions()
    {
        showSettings();
        QVERIFY(fIntrastatDetalii->isVisible());
        // When first opened, the form shows as many rows as the table holds.
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->recordCount(), settings().size());
        GridTableView* view = fIntrastatDetalii->cxGrid1DBTableView1;
        QCOMPARE(view->model()->headerData(Phone, Qt::Horizontal).toString(), "Phone");
        QVERIFY(!view->navigatorButtonVisible(NavigatorButton::Insert));
        QVERIFY(!view->navigatorButtonVisible(NavigatorButton::Delete));
        QVERIFY(view->navigatorButtonVisible(NavigatorButton::Post));
        QVERIFY(!view->options().filterRowVisible);
        QVERIFY(!view->options().groupByBoxVisible);
        // A second press only brings it to the front: the rows are not read again.
        sandbox::execute(db, "insert into config_intrastat (last_name) values ('Later')");
        showSettings();
        // The row inserted behind the screen's back is not shown, so the count is one under the
        // table's.
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->recordCount(), settings().size() - 1);
    }

    // Without a filter row, a header's filter list filters the rows, without regard to case.
    void aHeadersFilterListFiltersTheRows()
    {
        sandbox::execute(db, "insert into config_intrastat (last_name, phone) values ('Vasilescu', '0721'), ('VASILESCU', '0722')");
        showSettings();
        GridTableView* view = fIntrastatDetalii->cxGrid1DBTableView1;
        GridHeader* header = view->gridHeader();
        // A click on the LastName header's filter button opens the value list as the active popup.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->filterButtonRect(LastName).center());
        auto* list = qobject_cast<GridHeaderFilterList*>(QApplication::activePopupWidget());
        QVERIFY(list);
        const QModelIndexList entry = list->valuesModel()->match(list->valuesModel()->index(0), Qt::DisplayRole, "Vasilescu", -1, Qt::MatchExactly);
        QCOMPARE(entry.size(), 1);
        list->listView()->scrollTo(entry.front());
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->listView()->visualRect(entry.front()).center());
        // Both spellings' rows remain after picking the single Vasilescu entry, so the filter
        // ignores case, and the filter box shows the condition.
        QStringList phones;
        for (int r = 0; r < view->controller()->rowCount(); ++r)
            phones << view->controller()->displayText(view->controller()->row(r).dataRow, Phone);
        QCOMPARE(phones, QStringList({"0721", "0722"}));
        QCOMPARE(fIntrastatDetalii->cxGrid1->filterBox()->text(), "LastName = 'Vasilescu'");
    }

    void insertKeyAddsARowToAnEmptyTable()
    {
        sandbox::execute(db, "delete from config_intrastat");
        showSettings();
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->recordCount(), 0);
        // With no rows, a cell is focused and Insert appends one. Return hands the typed text to
        // the row and Post writes it, leaving phone and delivery terms null.
        grid->focus(0, 0);
        grid->key(Qt::Key_Insert);
        QVERIFY(grid->type(0, LastName, QString::fromUtf8("Popescu-Ștefănescu 'Ana'")));
        grid->key(Qt::Key_Return);
        QTest::mouseClick(fIntrastatDetalii->cxGrid1->navigator()->button(NavigatorButton::Post), Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(settings(), QList<QStringList>({{QString::fromUtf8("Popescu-Ștefănescu 'Ana'"), QString(), QString()}}));
    }

    void editingOneOfTwoIdenticalRowsChangesOnlyIt()
    {
        sandbox::execute(db, "delete from config_intrastat");
        sandbox::execute(db, "insert into config_intrastat (last_name, phone) values ('Ion', '1'), ('Ion', '1')");
        showSettings();
        // Row 1 is one of two identical rows. The edit must reach only one of them, even though no
        // column tells them apart.
        QVERIFY(grid->type(1, Phone, "0722 111 222"));
        grid->key(Qt::Key_Return);
        // Moving up to another row posts the edit, as the check that follows shows without any
        // Post click.
        grid->key(Qt::Key_Up);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(settings(), QList<QStringList>({{"Ion", "0722 111 222", QString()}, {"Ion", "1", QString()}}));
        // Delete without a button: the key, after a confirmation.
        grid->focus(0, LastName);
        // Which copy now sits in row 0 depends on the grid's order, so its phone is read before
        // deleting, and the surviving row is expected to hold the other value.
        const QString deletedPhone = grid->cell(0, Phone).data().toString();
        grid->key(Qt::Key_Delete);
        // Delete asks once before removing the focused row.
        QCOMPARE(forms->questions.size(), 1);
        QCOMPARE(settings().size(), 1);
        // The other row remains.
        QCOMPARE(settings(), QList<QStringList>({{"Ion", deletedPhone == "1" ? "0722 111 222" : "1", QString()}}));
    }

    // Declined, nothing changes: the row in editing is not posted and stays in editing.
    void deletingOtherRowsPostsTheRowInEditing_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QList<QStringList>>("rows");
        // Confirmed: Ion and Dan are deleted and Ana's new phone is posted. Declined: the table
        // keeps Ana's old phone, 2.
        QTest::newRow("confirmed") << true << QList<QStringList>{{"Ana", "0722", QString()}};
        QTest::newRow("declined") << false << QList<QStringList>{{"Ana", "2", QString()}, {"Dan", "3", QString()}, {"Ion", "1", QString()}};
    }

    void deletingOtherRowsPostsTheRowInEditing()
    {
        QFETCH(bool, confirmed);
        forms->confirmAnswer = confirmed;
        sandbox::execute(db, "delete from config_intrastat");
        sandbox::execute(db, "insert into config_intrastat (last_name, phone) values ('Ion', '1'), ('Ana', '2'), ('Dan', '3')");
        showSettings();
        // Ana's row is looked up because the grid's order is not assumed.
        const int ana = grid->rowOf(LastName, "Ana");
        QVERIFY(grid->type(ana, Phone, "0722"));
        grid->key(Qt::Key_Return);  // handed over; the next cell's editor opens
        grid->key(Qt::Key_Escape);  // closes that editor only
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->state(), PgQuery::State::Edit);
        // Ctrl+A selects every row and a Ctrl-click on Ana takes her row out, leaving two rows to
        // delete.
        grid->key(Qt::Key_A, Qt::ControlModifier);
        grid->click(ana, LastName, Qt::ControlModifier);
        grid->key(Qt::Key_Delete);
        QCOMPARE(forms->questions, QStringList{"Delete 2 records?"});
        QCOMPARE(forms->messages, QStringList());
        QTEST(settings(), "rows");
        // Either way the current record is still Ana's, holding the phone typed into it.
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->fieldByName("last_name").asString(), "Ana");
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->fieldByName("phone").asString(), "0722");
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->state(), confirmed ? PgQuery::State::Browse : PgQuery::State::Edit);
    }

    // Typing a phone number puts the row into editing at its first key, so Post writes the
    // value still in its editor, with one statement; Cancel after a later keystroke brings
    // back what was posted; an editor opened and left as it was writes nothing.
    void theFirstKeystrokePutsTheRowIntoEditing()
    {
        // Records the kinds of statement run on config_intrastat, so the test can count them.
        writelog::watch(db, "config_intrastat");
        showSettings();
        PgQuery* query = fIntrastatDetalii->dsConfigIntrastat;
        const QString name = grid->cell(0, LastName).data().toString();
        const auto stored = [&] { return sandbox::query(db, "select phone from config_intrastat where last_name = $1", {name}); };
        QCOMPARE(stored().size(), 1);
        const QList<QStringList> before = stored();
        QToolButton* post = fIntrastatDetalii->cxGrid1->navigator()->button(NavigatorButton::Post);
        QToolButton* cancel = fIntrastatDetalii->cxGrid1->navigator()->button(NavigatorButton::Cancel);

        // Typing into the cell must put the query into Edit at once, while the table still holds
        // the old phone.
        QLineEdit* editor = grid->overtype(0, Phone, "0721 999 000");
        QVERIFY(editor);
        QCOMPARE(editor->text(), "0721 999 000");
        QCOMPARE(query->state(), PgQuery::State::Edit);
        QCOMPARE(grid->editingLook(), "editing Post Cancel");
        QCOMPARE(stored(), before);
        QTest::mouseClick(post, Qt::LeftButton);
        QCOMPARE(stored(), QList<QStringList>{{"0721 999 000"}});
        // Post wrote the value still in the editor with exactly one UPDATE, and the row went back
        // to focused, not editing.
        QCOMPARE(writelog::written(db, "config_intrastat"), QStringList{"UPDATE"});
        QCOMPARE(grid->editingLook(), "focused Edit");

        QVERIFY(grid->overtype(0, Phone, "1"));
        QCOMPARE(grid->editingLook(), "editing Post Cancel");
        // Cancel restores the last posted phone, not the one the test started with.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(grid->cell(0, Phone).data().toString(), "0721 999 000");
        QCOMPARE(grid->editingLook(), "focused Edit");

        grid->focus(0, Email);
        // F2 opens an editor that is left unchanged. The row stays out of editing, and closing the
        // form adds no statement.
        grid->key(Qt::Key_F2);
        QVERIFY(fIntrastatDetalii->cxGrid1DBTableView1->gridDelegate()->openEditor());
        QCOMPARE(grid->editingLook(), "focused Edit");
        fIntrastatDetalii->close();
        QCOMPARE(writelog::written(db, "config_intrastat"), QStringList{"UPDATE"});
        QCOMPARE(forms->messages, QStringList());
    }

    void lineBreaksAndRefusedCodes()
    {
        showSettings();
        fIntrastatDetalii->dsConfigIntrastat->first();
        // Set through the query, not the grid: a line break and typographic quotes must be stored
        // exactly.
        fIntrastatDetalii->dsConfigIntrastat->fieldByName("last_name").setValue(QString::fromUtf8("Line one\nLine „two”"));
        fIntrastatDetalii->dsConfigIntrastat->post();
        QCOMPARE(sandbox::query(db, "select last_name from config_intrastat").first().first(), QString::fromUtf8("Line one\nLine „two”"));
        // Thirty characters exceed delivery_terms_code's varchar(25), so Post shows one message
        // about the length and the row stays in Edit.
        QVERIFY(grid->type(0, DeliveryTerms, QString(30, 'X')));
        grid->key(Qt::Key_Return);
        QTest::mouseClick(fIntrastatDetalii->cxGrid1->navigator()->button(NavigatorButton::Post), Qt::LeftButton);
        QCOMPARE(forms->messages.size(), 1);
        QVERIFY2(forms->messages.first().contains("too long"), qPrintable(forms->messages.first()));
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->state(), PgQuery::State::Edit);
    }

    void closingWithARowInEditingWritesNothing()
    {
        showSettings();
        const QList<QStringList> before = settings();
        QVERIFY(grid->type(0, Phone, "999"));
        grid->key(Qt::Key_Return);
        // Closing drops the unposted phone. Reopening reads the table again, unlike the second
        // press while the form is open, so the new row is counted.
        fIntrastatDetalii->close();
        QCOMPARE(settings(), before);
        sandbox::execute(db, "insert into config_intrastat (last_name) values ('Added')");
        showSettings();
        QCOMPARE(fIntrastatDetalii->dsConfigIntrastat->recordCount(), before.size() + 1);
    }

    void changedPhoneReachesTheNextXml()
    {
        showSettings();
        QVERIFY(grid->type(0, Phone, "0799 123 456"));
        grid->key(Qt::Key_Return);
        QTest::mouseClick(fIntrastatDetalii->cxGrid1->navigator()->button(NavigatorButton::Post), Qt::LeftButton);
        // saveAnswer is the path the save dialog is answered with. cxButton2 writes the
        // declaration there, and the file must hold the phone just posted.
        forms->saveAnswer = forms->documents() + "/d.xml";
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QFile xml(forms->documents() + "/d.xml");
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QVERIFY(xml.readAll().contains("<Phone>0799 123 456</Phone>"));
    }
};

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
