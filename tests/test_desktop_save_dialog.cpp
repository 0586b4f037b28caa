/*
 * Exercises SaveDialog in two ways: through the handler installed with setSaveDialogHandler, and
 * through the real QFileDialog shown when that handler is empty. The handler receives the filter
 * and the proposed name and returns the chosen name, or nullopt to cancel. The real-dialog tests
 * queue their checks with whenDialogRuns before calling execute, because execute blocks in the
 * dialog's modal loop until the dialog is accepted or rejected. cleanup empties the handler after
 * each test, so a later test gets the real dialog.
 */
#include "desktop/SaveDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Acts on the file dialog once it runs modally. Whatever is still open a little later (the
// dialog after a failed check, an unexpected question) is closed, so a fault fails the
// test instead of hanging it.
void whenDialogRuns(std::function<void(QFileDialog&)> action)
{
    // A zero-delay timer fires only once an event loop runs, which here is the modal loop that
    // execute starts, so the dialog already exists when the action runs.
    QTimer::singleShot(0, [action = std::move(action)] {
        // Parented to qApp so that it outlives the lambda. Every 500 ms it closes whatever modal
        // widget is still open, and it deletes itself at the first tick that finds none.
        auto* sweeper = new QTimer(qApp);
        QObject::connect(sweeper, &QTimer::timeout, [sweeper] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            else
                sweeper->deleteLater();
        });
        sweeper->start(500);
        // A failing QVERIFY returns only from this lambda; the sweeper then closes the dialog, so
        // execute still returns and the test reports the failure.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(*dialog);
    });
}
}  // namespace

class TestShellSaveDialog : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;

private slots:
    // Empties the handler after each test so the real-dialog tests are not answered by a handler
    // left over from the seam test.
    void cleanup() { setSaveDialogHandler({}); }

    void seamSeesTheProposalAndAnswers_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("name") << std::optional<QString>("/tmp/other") << true << "/tmp/other";
        // On a cancel, execute returns false and FileName keeps the proposed name.
        QTest::newRow("cancel") << std::optional<QString>() << false << "/home/ana/Intrastat_mar.-2025.xml";
    }
    void seamSeesTheProposalAndAnswers()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, confirmed);
        QFETCH(QString, fileName);
        QStringList proposed;
        // Captures by reference; this is safe only because the handler runs inside execute, while
        // these locals still exist.
        setSaveDialogHandler([&](const QString& filter, const QString& name) {
            proposed << filter << name;
            return answer;
        });
        SaveDialog dialog;
        dialog.Filter = "*.xml";
        dialog.FileName = "/home/ana/Intrastat_mar.-2025.xml";
        QCOMPARE(dialog.execute(), confirmed);
        QCOMPARE(proposed, (QStringList{"*.xml", "/home/ana/Intrastat_mar.-2025.xml"}));
        QCOMPARE(dialog.FileName, fileName);
    }

    // The real dialog: save mode at the proposed name, no overwrite question, no suffix added.
    void realDialogTakesANameAsTyped()
    {
        const QString proposed = folder_.filePath("Intrastat_mar.-2025.xml");
        const QString typed = folder_.filePath("declaration");
        SaveDialog dialog;
        dialog.Filter = "*.xml";
        dialog.FileName = proposed;
        whenDialogRuns([&](QFileDialog& fileDialog) {
            QCOMPARE(fileDialog.acceptMode(), QFileDialog::AcceptSave);
            // Without this option, the existing file in
            // realDialogReplacesAnExistingFileWithoutAsking would raise a question, which the
            // sweeper would close and so fail that test.
            QVERIFY(fileDialog.testOption(QFileDialog::DontConfirmOverwrite));
            QCOMPARE(fileDialog.defaultSuffix(), QString());
            QCOMPARE(fileDialog.nameFilters(), QStringList{"*.xml"});
            // The proposed full path is expected to come up already selected.
            QCOMPARE(fileDialog.selectedFiles(), QStringList{proposed});
            // A name with no suffix is expected back exactly as typed, since the default suffix is
            // empty.
            fileDialog.selectFile(typed);
            static_cast<QDialog&>(fileDialog).accept();
        });
        QVERIFY(dialog.execute());
        QCOMPARE(dialog.FileName, typed);
    }

    void realDialogReplacesAnExistingFileWithoutAsking()
    {
        const QString existing = folder_.filePath("Articole.xlsx");
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SaveDialog dialog;
        dialog.Filter = "*.xlsx";
        dialog.FileName = existing;
        // Accepting at once over an existing file must return true, with no overwrite question in
        // between.
        whenDialogRuns([](QFileDialog& fileDialog) { static_cast<QDialog&>(fileDialog).accept(); });
        QVERIFY(dialog.execute());
        QCOMPARE(dialog.FileName, existing);
    }

    void realDialogCancelled()
    {
        SaveDialog dialog;
        dialog.Filter = "*.xml";
        dialog.FileName = folder_.filePath("x.xml");
        whenDialogRuns([](QFileDialog& fileDialog) { fileDialog.reject(); });
        QVERIFY(!dialog.execute());
        // A rejected dialog leaves FileName at the name it was given.
        QCOMPARE(dialog.FileName, folder_.filePath("x.xml"));
    }
};

QTEST_MAIN(TestShellSaveDialog)
#include "test_desktop_save_dialog.moc"
