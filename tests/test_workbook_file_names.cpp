/*
 * Checks two naming helpers with table-driven QTest cases: each _data slot adds named columns and
 * rows, and the matching test slot runs once per row, fetching those columns by name and comparing
 * the helper's result. withFileExtension should swap or append the extension on the last path
 * component only, leaving dots in folder names alone. worksheetNameFor should reduce a path to a
 * sheet name of at most 31 characters.
 */
#include "workbook/WorkbookFileName.h"

#include <QTest>

// The name a workbook is written under, and the worksheet named after it.
class WorkbookFileNamesTest : public QObject {
    Q_OBJECT

private slots:
    void fileNameGetsTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "Raport" << "Raport.xlsx";
        QTest::newRow("another extension") << "Raport.csv" << "Raport.xlsx";
        QTest::newRow("already xlsx") << "/home/ana/Raport.xlsx" << "/home/ana/Raport.xlsx";
        // Only the text after the last dot counts as the extension, so "2025" is the part
        // replaced.
        QTest::newRow("date with dots") << "IntrastatCentr_12.05.2025" << "IntrastatCentr_12.05.xlsx";
        QTest::newRow("dot in a folder name") << "/tmp/a.b/Raport" << "/tmp/a.b/Raport.xlsx";
        QTest::newRow("dot in a folder, extension in the name") << "/tmp/a.b/Raport.ods" << "/tmp/a.b/Raport.xlsx";
        QTest::newRow("name ending in a dot") << "Raport." << "Raport.xlsx";
        QTest::newRow("hidden file") << "/tmp/.raport" << "/tmp/.xlsx";
    }

    void fileNameGetsTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QCOMPARE(withFileExtension(name, "xlsx"), written);
    }

    void worksheetIsNamedAfterTheFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("folder and extension dropped") << "/home/ana/IntrastatDet_12.05.2025.xlsx" << "IntrastatDet_12.05.2025";
        QTest::newRow("dot in a folder name") << "/tmp/a.b/Raport.xlsx" << "Raport";
        QTest::newRow("forbidden characters") << "/tmp/a*b:c?d[e\\f]g.xlsx" << "a b c d e f g";
        QTest::newRow("31 characters kept") << "/tmp/abcdefghijklmnopqrstuvwxyz01234.xlsx" << "abcdefghijklmnopqrstuvwxyz01234";
        QTest::newRow("cut to 31 characters") << "/tmp/abcdefghijklmnopqrstuvwxyz0123456789.xlsx" << "abcdefghijklmnopqrstuvwxyz01234";
        // Only apostrophes at the ends are stripped; the inner one stays.
        QTest::newRow("apostrophes at both ends") << "/tmp/''Raport 'mai''.xlsx" << "Raport 'mai";
        // Cutting to 31 leaves an apostrophe at the end, which is stripped as well, giving 30
        // characters.
        QTest::newRow("apostrophe at the end after the cut")
            << "/tmp/abcdefghijklmnopqrstuvwxyz0123'456.xlsx" << "abcdefghijklmnopqrstuvwxyz0123";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/tmp/Declarație țară.xlsx") << QString::fromUtf8("Declarație țară");
        // Thirty letters plus the emoji's two UTF-16 units make 32, so the cut drops the whole
        // surrogate pair rather than half of it.
        QTest::newRow("no pair split by the cut")
            << QString::fromUtf8("/tmp/abcdefghijklmnopqrstuvwxyz0123\U0001F600.xlsx") << "abcdefghijklmnopqrstuvwxyz0123";
        QTest::newRow("nothing left") << "/tmp/'''.xlsx" << "";
        // DEL and U+0085 count as control characters like tab and newline, each becoming a space,
        // and the trailing space is kept.
        QTest::newRow("control characters") << QString::fromUtf8("/tmp/a\tb\nc\x7f" "d\u0085e\x01.xlsx") << "a b c d e ";
        // The reserved name is matched ignoring case, and the underscore is added while the
        // original case is kept.
        QTest::newRow("reserved name") << "/tmp/History.xlsx" << "History_";
        QTest::newRow("reserved name in another case") << "/tmp/hISTORY.xlsx" << "hISTORY_";
        QTest::newRow("reserved name once the apostrophes go") << "/tmp/'History'.xlsx" << "History_";
        QTest::newRow("longer than the reserved name") << "/tmp/History 2025.xlsx" << "History 2025";
    }

    void worksheetIsNamedAfterTheFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, sheet);
        QCOMPARE(worksheetNameFor(fileName), sheet);
    }
};

// Runs the slots without creating an application object; the .moc include holds the meta-object
// code for a Q_OBJECT class declared in a .cpp file.
QTEST_APPLESS_MAIN(WorkbookFileNamesTest)
#include "test_workbook_file_names.moc"
