#include "db/PgQuery.h"
#include "common/SavedFiles.h"
#include "articles/u_fArticole.h"
#include "declaration/u_fIntrastat.h"
#include "support/GridDriver.h"
#include "support/Sandbox.h"
#include "support/SignedInForms.h"
#include "widgets/ClickableLabel.h"
#include "widgets/MonthPicker.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

// The declaration screen's two "Export Excel" buttons: proposed names, the workbook
// written and handed to its program, the screen's path label left alone. And the article
// list's, over a grid that edits: a value still in its editor is posted first.
class ExportTest : public QObject {
    Q_OBJECT

    QString db;
    std::unique_ptr<SignedInForms> forms;

private slots:
    void init()
    {
        db = sandbox::createCompanyDatabase();
        forms = std::make_unique<SignedInForms>(db);
        fIntrastat->show();
    }

    void cleanup()
    {
        forms.reset();
    }

    // Both buttons propose today's name in the documents folder.
    void bothButtonsProposeTodaysName()
    {
        forms->saveAnswer = std::nullopt;
        QTest::mouseClick(fIntrastat->cxButton3, Qt::LeftButton);
        QTest::mouseClick(fIntrastat->cxButton4, Qt::LeftButton);
        QCOMPARE(forms->proposed, QStringList({forms->documents() + proposedExportName("/IntrastatCentr_", QDate::currentDate()),
                                               forms->documents() + proposedExportName("/IntrastatDet_", QDate::currentDate())}));
        QCOMPARE(forms->filters, QStringList({"*.xlsx", "*.xlsx"}));
        QCOMPARE(forms->opened, QStringList());
    }

    // The exports leave the path of the last XML file in the label.
    void bothGridsAreWrittenAndOpened()
    {
        const QString xml = forms->documents() + "/declaratie.xml";
        forms->saveAnswer = xml;
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(fIntrastat->LabelPathSave->text(), xml);
        fIntrastat->DateTimePicker1->setDate(QDate::currentDate());
        QTest::mouseClick(fIntrastat->cxButton1, Qt::LeftButton);
        QVERIFY(fIntrastat->dsIntrastatDet->recordCount() > 0);
        forms->saveAnswer = forms->documents() + "/centralizat.xlsx";
        QTest::mouseClick(fIntrastat->cxButton3, Qt::LeftButton);
        forms->saveAnswer = forms->documents() + "/detaliat";
        QTest::mouseClick(fIntrastat->cxButton4, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(forms->opened, QStringList({forms->documents() + "/centralizat.xlsx", forms->documents() + "/detaliat.xlsx"}));
        for (const QString& path : forms->opened)
            QVERIFY(QFile(path).size() > 0);
        QCOMPARE(fIntrastat->LabelPathSave->text(), xml);
    }

    void anExportBeforeAnyDataStillWritesAWorkbook()
    {
        forms->saveAnswer = forms->documents() + "/gol.xlsx";
        QTest::mouseClick(fIntrastat->cxButton3, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QVERIFY(QFile::exists(forms->documents() + "/gol.xlsx"));
    }

    void aFolderThatDoesNotExistOpensNothing()
    {
        forms->saveAnswer = forms->documents() + "/nu/exista.xlsx";
        QTest::mouseClick(fIntrastat->cxButton4, Qt::LeftButton);
        QCOMPARE(forms->messages.size(), 1);
        QVERIFY2(forms->messages.first().startsWith("Cannot create file \"" + forms->documents() + "/nu/exista.xlsx\". "),
                 qPrintable(forms->messages.first()));
        QCOMPARE(forms->opened, QStringList());
    }

    // A value typed into the article list and still in its editor: posted before the export
    // asks for a name; when the server refuses it, the error is shown once, no name is asked
    // for and the row stays in editing with the value.
    void anArticleExportPostsTheValueInItsEditorFirst_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << 5 << "7" << true;           // GrNeta
        QTest::newRow("refused") << 2 << "TAKEN" << false;      // CodArticol, already another article's
    }

    void anArticleExportPostsTheValueInItsEditorFirst()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        sandbox::execute(db, "update articol set cod_art = 'TAKEN' where articol = (select min(articol) from articol)");
        const QString last = sandbox::query(db, "select max(articol) from articol").first().first();
        fIntrastat->hide();
        fArticole->show();
        GridDriver grid(fArticole->cxGrid1);
        QVERIFY(grid.type(grid.rowOf(0, last), column, typed));
        forms->saveAnswer = forms->documents() + "/Articole.xlsx";
        QTest::mouseClick(fArticole->ButtonExportExcel, Qt::LeftButton);
        const QStringList stored = sandbox::query(db, "select greutate_neta::text, cod_art from articol where articol = $1", {last}).first();
        if (accepted) {
            QCOMPARE(forms->messages, QStringList());
            QCOMPARE(stored.first(), typed);
            QCOMPARE(forms->opened, QStringList{forms->documents() + "/Articole.xlsx"});
        } else {
            QCOMPARE(forms->messages.size(), 1);
            QVERIFY2(forms->messages.first().contains("duplicate key"), qPrintable(forms->messages.first()));
            QVERIFY(stored.last() != typed);
            QCOMPARE(forms->proposed, QStringList());
            QCOMPARE(forms->opened, QStringList());
            QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Edit);
            QCOMPARE(fArticole->dsArticol->fieldByName("cod_art").asString(), typed);
        }
    }
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"
