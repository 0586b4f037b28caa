#include "common/SavedFiles.h"

#include <QLocale>
#include <QTest>

// The names proposed for exported workbooks: the prefix, the day in the user's short
// date format, ".xlsx".
class SavedFileNamesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        QLocale::setDefault(QLocale::system());
    }

    void proposedExportNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("dots") << "ro_RO" << QDate(2025, 5, 7) << "/IntrastatCentr_07.05.2025.xlsx";
        // A "/" of the short date would make folders of the name.
        QTest::newRow("slashes") << "en_US" << QDate(2025, 5, 7) << "/IntrastatCentr_5-7-25.xlsx";
        QTest::newRow("slashes, two-digit month and day") << "en_US" << QDate(2024, 12, 31) << "/IntrastatCentr_12-31-24.xlsx";
        QTest::newRow("dashes") << "sv_SE" << QDate(2025, 5, 7) << "/IntrastatCentr_2025-05-07.xlsx";
    }

    void proposedExportNames()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(proposedExportName("/IntrastatCentr_", day), name);
    }
};

QTEST_GUILESS_MAIN(SavedFileNamesTest)
#include "test_saved_file_names.moc"
