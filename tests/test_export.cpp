#include "db/PgQuery.h"
#include "common/SavedFiles.h"
#include "declaration/u_fIntrastat.h"
#include "support/Sandbox.h"
#include "support/SignedInForms.h"
#include "widgets/ClickableLabel.h"
#include "widgets/MonthPicker.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

// The declaration screen's two "Export Excel" buttons: proposed names, the workbook
// written and handed to its program, the screen's path label left alone.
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
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"
