/*
 * Binds two QLineEdit boxes to the company and username fields of a MemTable through
 * LinkControlToField. The tests check that the boxes show the current row and are empty when the
 * table is closed, that keystrokes write into the row and open the table if needed, and that text
 * set from code writes nothing. init builds a fresh window that is the parent of the table and
 * boxes, and cleanup resets the window. Saved tables are JSON files in a temporary folder.
 */
#include "app/Exception.h"
#include "storage/LinkControlToField.h"
#include "storage/MemTable.h"
#include "support/MessageCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>

namespace {
using Value = std::optional<QString>;
}

// Two boxes bound to the company and user name of a sign-in table.
class TestStorageBinding : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    std::unique_ptr<QWidget> window_;
    MemTable* table_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* username_ = nullptr;
    std::optional<MessageCapture> shown_;

    QString path(const QString& name) const { return folder_.filePath(name); }

    // A saved sign-in table with the given (company, user name) rows.
    QString savedTable(const QString& name, const QList<QPair<QString, QString>>& rows)
    {
        // Values are pasted in as they are, so rows may hold only text without quotes or
        // backslashes.
        QByteArray json = R"({"fields":[{"name":"company","size":200},{"name":"username","size":200}],"rows":[)";
        for (qsizetype i = 0; i < rows.size(); ++i)
            json += QStringLiteral(R"(%1{"company":"%2","username":"%3"})")
                        .arg(i ? "," : "", rows[i].first, rows[i].second)
                        .toUtf8();
        json += "]}";
        QFile file(path(name));
        // A short write counts as failure, and qFatal ends the run.
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        shown_.emplace();
        window_ = std::make_unique<QWidget>();
        table_ = new MemTable(window_.get());
        table_->addField("company", 200);
        table_->addField("username", 200);
        company_ = new QLineEdit(window_.get());
        username_ = new QLineEdit(window_.get());
        new LinkControlToField(company_, table_, "company");
        new LinkControlToField(username_, table_, "username");
        window_->show();
    }
    void cleanup()
    {
        window_.reset();
        shown_.reset();
    }

    void boxesShowTheLoadedRowAndNothingWhenClosed()
    {
        table_->loadFromFile(savedTable("one.json", {{"ACME", "ana"}}));
        QCOMPARE(company_->text(), QStringLiteral("ACME"));
        QCOMPARE(username_->text(), QStringLiteral("ana"));
        // Closing the table empties both boxes.
        table_->close();
        QCOMPARE(company_->text(), QString());
        QCOMPARE(username_->text(), QString());
    }

    // Typing on an empty table starts the one row; typing in the other box edits it.
    void keystrokesGoStraightIntoTheRow()
    {
        table_->open();
        // Typing on an open, empty table starts an edit that adds one row; the untouched company
        // field stays null, not an empty string.
        QTest::keyClicks(username_, "ana");
        QVERIFY(table_->editing());
        QCOMPARE(table_->rowCount(), 1);
        QCOMPARE(table_->value("username"), Value("ana"));
        QCOMPARE(table_->value("company"), Value());
        QTest::keyClicks(company_, "AC");
        // Backspace edits the same row: "AC" becomes "A", and there is still one row.
        QTest::keyClick(company_, Qt::Key_Backspace);
        QCOMPARE(table_->rowCount(), 1);
        QCOMPARE(table_->value("company"), Value("A"));
        QCOMPARE(username_->text(), QStringLiteral("ana"));
        QCOMPARE(company_->text(), QStringLiteral("A"));
    }

    // After a failed load the table is closed; typing opens it, and the save is good.
    void typingAfterAFailedLoadIsSaved()
    {
        QFile damaged(path("damaged.json"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"fields\":[");
        damaged.close();
        // A damaged file throws Exception and leaves the table inactive.
        QVERIFY_THROWS_EXCEPTION(Exception, table_->loadFromFile(path("damaged.json")));
        QVERIFY(!table_->active());

        // Typing into a box opens the closed table, and the second box then edits the same row.
        QTest::keyClicks(company_, "ACME");
        QTest::keyClicks(username_, "ana");
        QVERIFY(table_->active());
        QCOMPARE(table_->rowCount(), 1);
        table_->saveToFile(path("damaged.json"));

        table_->close();
        table_->loadFromFile(path("damaged.json"));
        QCOMPARE(company_->text(), QStringLiteral("ACME"));
        QCOMPARE(username_->text(), QStringLiteral("ana"));
        // The failed load and the recovery show no message boxes.
        QVERIFY(shown_->messages.isEmpty());
    }

    void boxesFollowTheCurrentRow()
    {
        table_->loadFromFile(savedTable("two.json", {{"ACME", "ana"}, {"BETA", "ion"}}));
        QCOMPARE(company_->text(), QStringLiteral("ACME"));
        table_->setCurrentRow(1);
        QCOMPARE(company_->text(), QStringLiteral("BETA"));
        QCOMPARE(username_->text(), QStringLiteral("ion"));
        // A value changed from code shows up in the bound box.
        table_->setValue("company", "GAMMA");
        QCOMPARE(company_->text(), QStringLiteral("GAMMA"));
    }

    // The box keeps what the user typed; the field holds what fits.
    void longTextStaysInTheBox()
    {
        table_->open();
        // The 205 typed characters stay in the box, while the 200-sized field keeps only the first
        // 200.
        const QString typed = QString(205, u'x');
        company_->setFocus();
        QTest::keyClicks(company_, typed);
        QCOMPARE(company_->text(), typed);
        QCOMPARE(table_->value("company"), Value(QString(200, u'x')));
    }

    void programSettingTheBoxWritesNothing()
    {
        table_->open();
        // Setting the text from code adds no row.
        company_->setText("ACME");
        QCOMPARE(table_->rowCount(), 0);
    }
};

QTEST_MAIN(TestStorageBinding)
#include "test_storage_binding.moc"
