#include "db/PgQuery.h"
#include "common/SavedFiles.h"
#include "articles/u_fArticole.h"
#include "declaration/u_fIntrastat.h"
#include "grid/DataGrid.h"
#include "grid/GridDelegate.h"
#include "grid/GridNavigator.h"
#include "grid/GridTableView.h"
#include "support/GridDriver.h"
#include "support/Sandbox.h"
#include "support/WorkbookReader.h"
#include "support/WriteLog.h"
#include "support/SignedInForms.h"
#include "widgets/ClickableLabel.h"
#include "widgets/MonthPicker.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// The declaration screen's two "Export Excel" buttons: proposed names, the workbook
// written and handed to its program, the screen's path label left alone. And the article
// list's, over a grid that edits: a value still in its editor is exported, not posted.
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

    // A value typed into the article list and still in its editor: the workbook shows it,
    // the table does not get it, and the article stays in editing, also after the window is
    // closed. A value the field refuses is shown once, before any name is asked for, and
    // stays in its editor.
    void anArticleExportWritesNothingToTheTable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");  // in the workbook; empty when refused
        QTest::newRow("a weight") << "8" << "number:8";
        QTest::newRow("text for a weight") << "heavy" << QString();
    }

    void anArticleExportWritesNothingToTheTable()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        const int grNeta = 5;
        const QString last = sandbox::query(db, "select max(articol) from articol").first().first();
        const auto stored = [&] { return sandbox::query(db, "select greutate_neta::text from articol where articol = $1", {last}); };
        const QList<QStringList> before = stored();
        writelog::watch(db, "articol");
        fIntrastat->hide();
        fArticole->show();
        GridDriver grid(fArticole->cxGrid1);
        QLineEdit* editor = grid.type(grid.rowOf(0, last), grNeta, typed);
        QVERIFY(editor);
        forms->saveAnswer = forms->documents() + "/Articole.xlsx";
        QTest::mouseClick(fArticole->ButtonExportExcel, Qt::LeftButton);
        QCOMPARE(stored(), before);
        QCOMPARE(fArticole->dsArticol->state(), PgQuery::State::Edit);
        QVERIFY(fArticole->cxGrid1->navigator()->button(NavigatorButton::Post)->isEnabled());
        if (cell.isEmpty()) {
            QCOMPARE(forms->messages.size(), 1);
            QVERIFY2(forms->messages.first().contains(typed), qPrintable(forms->messages.first()));
            QCOMPARE(forms->proposed, QStringList());
            QCOMPARE(forms->opened, QStringList());
            QVERIFY(!QFile::exists(*forms->saveAnswer));
            QCOMPARE(fArticole->cxGrid1DBTableView1->gridDelegate()->openEditor(), editor);
            QCOMPARE(editor->text(), typed);
        } else {
            QCOMPARE(forms->messages, QStringList());
            QCOMPARE(forms->opened, QStringList{*forms->saveAnswer});
            QStringList written;
            for (const QStringList& row : readWorkbook(*forms->saveAnswer).rows) {
                if (row.value(0) == "text:" + last)
                    written << row.value(grNeta);
            }
            QCOMPARE(written, QStringList{cell});
            QCOMPARE(fArticole->dsArticol->fieldByName("greutate_neta").asString(), typed);
        }
        fArticole->close();
        QCOMPARE(stored(), before);
        QCOMPARE(writelog::written(db, "articol"), QStringList());
    }
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"
