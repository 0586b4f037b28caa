/*
 * Exercises a two-field in-memory table against its JSON file form. Each test builds a fresh table
 * through signInTable, opens it, sets values, and saves or loads through files in one temporary
 * folder. The round-trip cases check that unset, empty and non-ASCII values come back as they were
 * written. The damaged and unreadable cases check the exact error text. They also check that a
 * failed load leaves the table closed and empty while keeping its fields.
 */
#include "app/Exception.h"
#include "storage/MemTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <memory>

namespace {

// Both fields take at most 200 characters; the cutting, the "exactly 200" and the "value too long"
// cases rely on that number.
std::unique_ptr<MemTable> signInTable()
{
    auto table = std::make_unique<MemTable>();
    table->addField("company", 200);
    table->addField("username", 200);
    return table;
}

// Opening write-only truncates any earlier file, so every damagedFile row can reuse one name.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

using Value = std::optional<QString>;

}  // namespace

class TestStorageMemTable : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;

    // Every file lives in folder_, so rows that reuse a name overwrite the previous row's file.
    QString path(const QString& name) const { return folder_.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        // System error texts such as "No such file or directory" come from the C library and are
        // compared verbatim, so messages must use the untranslated locale.
        std::setlocale(LC_MESSAGES, "C");
    }

    // Value() means the field is never set, and the loaded table must give back nullopt rather
    // than an empty string; the "empty text" row keeps the two apart.
    void roundTrip_data()
    {
        QTest::addColumn<Value>("company");
        QTest::addColumn<Value>("username");
        QTest::newRow("both") << Value("ACME \"Romania\" SRL") << Value("ana");
        QTest::newRow("user name only") << Value() << Value("ana");
        QTest::newRow("empty text") << Value("") << Value("ana");
        // The emoji lies outside the Basic Multilingual Plane, so its two UTF-16 units must
        // survive the JSON round trip together.
        QTest::newRow("beyond ASCII") << Value("Fabrica de Încălțăminte ș.a. 😀") << Value("Ștefan");
        // Sits exactly on the size limit and must come back uncut.
        QTest::newRow("exactly 200") << Value(QString(200, u'x')) << Value("u");
    }
    void roundTrip()
    {
        QFETCH(Value, company);
        QFETCH(Value, username);
        auto table = signInTable();
        table->open();
        // An empty optional skips setValue, so that field never gets a value.
        if (company)
            table->setValue("company", *company);
        if (username)
            table->setValue("username", *username);
        // Setting a value on an open table marks it as being edited; saving clears that state.
        QVERIFY(table->editing());
        table->saveToFile(path("VykPelur.json"));
        QVERIFY(!table->editing());

        auto loaded = signInTable();
        loaded->loadFromFile(path("VykPelur.json"));
        QVERIFY(loaded->active());
        QCOMPARE(loaded->rowCount(), 1);
        // The single row written is the current row after the load.
        QCOMPARE(loaded->currentRow(), 0);
        QCOMPARE(loaded->value("company"), company);
        QCOMPARE(loaded->value("username"), username);
    }

    void valuesAreCutToTheFieldSize()
    {
        auto table = signInTable();
        table->open();
        // 199 letters plus one emoji make 201 UTF-16 units, and the expected 199 letters show that
        // the emoji is dropped whole rather than split into half a surrogate pair.
        table->setValue("company", QString(199, u'a') + "😀");
        QCOMPARE(table->value("company"), Value(QString(199, u'a')));
        table->setValue("username", QString(250, u'b'));
        QCOMPARE(table->value("username"), Value(QString(200, u'b')));
    }

    // The first value starts the one row; later values edit it.
    void writingStartsOneRow()
    {
        auto table = signInTable();
        table->open();
        // An open table starts with no row, so the current row stays -1 until the first value is
        // set.
        QCOMPARE(table->currentRow(), -1);
        table->setValue("username", "a");
        table->setValue("company", "ACME");
        table->setValue("username", "ana");
        // Three writes give one row, because only the first write starts it.
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->value("company"), Value("ACME"));
        QCOMPARE(table->value("username"), Value("ana"));
    }

    void noRows_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("open and empty") << true;
        QTest::newRow("closed") << false;
    }
    // A closed table can still be saved, and either way the file loads as an active table with no
    // rows and no current row.
    void noRows()
    {
        QFETCH(bool, open);
        auto table = signInTable();
        if (open)
            table->open();
        table->saveToFile(path("empty.json"));

        auto loaded = signInTable();
        loaded->loadFromFile(path("empty.json"));
        QVERIFY(loaded->active());
        QCOMPARE(loaded->rowCount(), 0);
        QCOMPARE(loaded->currentRow(), -1);
        QCOMPARE(loaded->value("company"), Value());
    }

    void loadReplacesEverything()
    {
        auto saved = signInTable();
        saved->open();
        saved->setValue("company", "ACME");
        saved->saveToFile(path("one.json"));

        auto table = signInTable();
        table->open();
        table->setValue("company", "unsaved");
        // Loading discards the "unsaved" value and the editing state along with the rows.
        table->loadFromFile(path("one.json"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->value("company"), Value("ACME"));
        QVERIFY(!table->editing());
    }

    void tableWithoutFieldsTakesTheFilesFields()
    {
        auto saved = signInTable();
        // The table is never opened, yet its file still records the field list, which a table
        // built without fields adopts on load.
        saved->saveToFile(path("defs.json"));
        MemTable table;
        table.loadFromFile(path("defs.json"));
        QCOMPARE(table.fields(), saved->fields());
    }

    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // This is a valid file, and the rows below cut or extend it so that each carries one
        // fault; withRow keeps the same valid field list and replaces the row list.
        const QByteArray good = R"({"fields":[{"name":"company","size":200},{"name":"username","size":200}],)"
                                R"("rows":[{"company":"ACME","username":"ana"}]})";
        const auto withRow = [](const QByteArray& row) {
            return R"({"fields":[{"name":"company","size":200},{"name":"username","size":200}],"rows":[)" + row + "]}";
        };
        // The first three rows fail before any structure is read, so all of them get the not-JSON
        // message.
        QTest::newRow("truncated") << good.left(good.size() / 2) << "is not a valid table file: it is not JSON";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "is not a valid table file: it is not JSON";
        QTest::newRow("empty") << QByteArray() << "is not a valid table file: it is not JSON";
        QTest::newRow("array") << QByteArray("[1,2,3]") << "is not a valid table file: it holds no valid field list";
        // From here on the expected text is only a fragment, which damagedFile checks with
        // contains.
        QTest::newRow("other object") << QByteArray(R"({"company":"ACME"})") << "it holds no valid field list";
        QTest::newRow("other fields")
            << QByteArray(R"({"fields":[{"name":"company","size":200}],"rows":[]})") << "its fields differ from the table's";
        QTest::newRow("other sizes")
            << QByteArray(R"({"fields":[{"name":"company","size":20},{"name":"username","size":200}],"rows":[]})")
            << "its fields differ from the table's";
        // Sizes must be whole numbers, so 200.5 makes the field list invalid rather than a
        // mismatch with the table.
        QTest::newRow("fractional size")
            << QByteArray(R"({"fields":[{"name":"company","size":200.5},{"name":"username","size":200}],"rows":[]})")
            << "it holds no valid field list";
        // Cutting good just before ,"rows" and closing the object leaves a valid field list with
        // no row list.
        QTest::newRow("no rows") << good.left(good.indexOf(",\"rows\"")) + "}" << "it holds no row list";
        QTest::newRow("number value") << withRow(R"({"company":5})") << "row 1 is not valid";
        // Rows are counted from 1: the first row is fine, and the second, whose key is no field,
        // is the one reported.
        QTest::newRow("unknown key") << withRow(R"({"company":"ACME"},{"password":"x"})") << "row 2 is not valid";
        QTest::newRow("row is an array") << withRow(R"(["ACME","ana"])") << "row 1 is not valid";
        QTest::newRow("unknown top-level key")
            << good.left(good.size() - 1) + R"(,"password":"x"})" << "it holds the unknown key \"password\"";
        // The later "fields" value is valid, so a parser that kept the last duplicate would accept
        // this file; the load must refuse it instead.
        QTest::newRow("repeated top-level key")
            << QByteArray(R"({"fields":[],"rows":[],"fields":[{"name":"company","size":200},{"name":"username","size":200}]})")
            << "an object in it has a key twice";
        QTest::newRow("repeated key in a row")
            << withRow(R"({"company":"ACME","company":"Beta"})") << "an object in it has a key twice";
        // The escape spells the same key, so duplicate keys are found after JSON unescaping.
        QTest::newRow("repeated key, written another way")
            << withRow(R"({"company":"ACME","\u0063ompany":"Beta"})") << "an object in it has a key twice";
        QTest::newRow("repeated key in a field")
            << QByteArray(R"({"fields":[{"name":"company","size":200,"size":200},{"name":"username","size":200}],"rows":[]})")
            << "an object in it has a key twice";
        // This has 201 characters against a size of 200; on load an over-long value is refused,
        // not cut as setValue does.
        QTest::newRow("value too long") << withRow("{\"company\":\"" + QByteArray(201, 'x') + "\"}") << "row 1 is not valid";
    }
    // A damaged file raises an error naming it and leaves the table closed and empty.
    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const QString file = path("damaged.json");
        writeBytes(file, bytes);
        auto table = signInTable();
        table->open();
        // The table holds a row before the failed load, so the checks below show that the load
        // cleared it.
        table->setValue("company", "before");
        try {
            table->loadFromFile(file);
            QFAIL("no error");
        } catch (const Exception& e) {
            // Every message begins by naming the file, and QVERIFY2 prints the actual message when
            // a check fails.
            QVERIFY2(e.message().startsWith("The file \"" + file + "\" "), qPrintable(e.message()));
            QVERIFY2(e.message().contains(problem), qPrintable(e.message()));
        }
        QVERIFY(!table->active());
        QCOMPARE(table->rowCount(), 0);
        // The two fields survive the failed load, even though the rows and the open state do not.
        QCOMPARE(table->fields().size(), 2);
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder of that name") << "folder.json" << "Cannot open file \"%1\". Is a directory";
        QTest::newRow("missing") << "missing.json" << "Cannot open file \"%1\". No such file or directory";
    }
    void unreadableFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // mkpath also succeeds when the folder already exists, so every row may call it.
        QVERIFY(QDir(folder_.path()).mkpath("folder.json"));
        auto table = signInTable();
        table->open();
        try {
            table->loadFromFile(path(name));
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), message.arg(path(name)));
        }
        QVERIFY(!table->active());
    }

    void failedSaveNamesTheFile()
    {
        auto table = signInTable();
        table->open();
        table->setValue("company", "ACME");
        QVERIFY(QDir(folder_.path()).mkpath("taken.json"));
        try {
            table->saveToFile(path("taken.json"));
            QFAIL("no error");
        } catch (const Exception& e) {
            // Saving reports the same "Cannot create file" form, with the system reason appended.
            QCOMPARE(e.message(), "Cannot create file \"" + path("taken.json") + "\". Is a directory");
        }
    }
};

QTEST_MAIN(TestStorageMemTable)
#include "test_storage_memtable.moc"
