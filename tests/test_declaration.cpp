/*
 * Drives the declaration form against a company database made anew for each test, in which the
 * declaration view is rebuilt over a plain table `lines` that the tests fill row by row. A test
 * sets the date picker and clicks the show button to load the detail and summary queries for that
 * day's month, or clicks the save button to run the XML query and write its rows to the path held
 * in forms->saveAnswer. Several tests replace the server function o_gen_xml_intrastat to control
 * what it returns, record the argument it gets, or make it fail. Results are read from the two
 * queries, the grids, the form's labels, the files on disk and the lists kept by SignedInForms.
 * The database has to be prepared before the form is created in init, and the form is destroyed in
 * cleanup, so no state carries from one test to the next.
 */
#include "db/DateTime.h"
#include "db/PgQuery.h"
#include "declaration/u_fIntrastat.h"
#include "grid/DataGrid.h"
#include "grid/GridTableView.h"
#include "support/Sandbox.h"
#include "support/SignedInForms.h"
#include "widgets/Appearance.h"
#include "widgets/ClickableLabel.h"
#include "widgets/MonthPicker.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTest>

// The declaration screen against its own company database, whose view reads a table
// of lines that each test fills.
class DeclarationTest : public QObject {
    Q_OBJECT

    QString db;
    // Tests set saveAnswer before clicking save and then read messages, filters, proposed and
    // opened to see the boxes shown, the dialog's filters and proposed name, and the paths handed
    // on for opening.
    std::unique_ptr<SignedInForms> forms;

    // The codes for delivery terms, transport and transaction, the origin CN and the unit p/st are
    // the same on every line. Only the day, goods code, quantity, value, unit weight and partner
    // country vary, and cant_su is always 1.
    void addLine(const QString& day, const QString& code, double quantity, double value, double unitWeight,
                 const QString& country = "DE")
    {
        // Every parameter is bound as text, so the day is cast to date and the numbers to float8
        // in the statement. The quantity is bound twice: as the document number ($2) and as cant
        // ($5).
        sandbox::execute(db, "insert into lines (data_doc, tip_doc, nr_doc, cod_nc_8, delivery_terms_code,"
                             " mode_of_transport_code, nature_of_transaction_a_code, nature_of_transaction_b_code,"
                             " tara_partener, tara_origine, su, articol, cant, val_lei, greutate_unitara_intrastat, cant_su)"
                             " values ($1::date, 'NIR', $2, $3, 'DAP', '3', '1', '1.1', $4, 'CN', 'p/st', 'Articol', $5::float8,"
                             " $6::float8, $7::float8, 1)",
                         {day, QString::number(quantity), code, country, QString::number(quantity), QString::number(value),
                          QString::number(unitWeight)});
    }

    // The show button has to be clicked because setting the picker alone loads nothing, as
    // showsTheLinesOfThePickedMonth checks.
    void pressShow(QDate day)
    {
        fIntrastat->DateTimePicker1->setDate(day);
        QTest::mouseClick(fIntrastat->cxButton1, Qt::LeftButton);
    }

    // Returns "<missing>" when the file cannot be opened, so a missing file never compares equal
    // to an expected empty content.
    QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    // A new database per test is needed because tests drop the function, alter the table and add
    // triggers.
    void init()
    {
        db = sandbox::createCompanyDatabase();
        // `where false` copies the view's columns and none of its rows. The view is then dropped
        // and recreated over that table, so the form's queries read only what addLine inserts.
        sandbox::execute(db, "create table lines as select * from view_intrastat_intrari_detaliat where false");
        sandbox::execute(db, "drop view view_intrastat_intrari_detaliat");
        sandbox::execute(db, "create view view_intrastat_intrari_detaliat as select * from lines");
        // The form is created only after the view has been swapped, so its queries run against the
        // new view.
        forms = std::make_unique<SignedInForms>(db);
        fIntrastat->show();
    }

    void cleanup()
    {
        forms.reset();
    }

    void showsTheLinesOfThePickedMonth()
    {
        addLine("2024-02-01", "84713000", 2, 100, 1.5);
        addLine("2024-02-29", "84713000", 3, 50, 1.5);
        addLine("2024-02-10", "22021000", 1, 10, 0.25, "FR");
        addLine("2024-03-01", "84713000", 7, 700, 1.5);
        addLine("2024-01-31", "84713000", 9, 900, 1.5);
        // The first, a middle and the leap last day of February 2024 all pick the same month. The
        // 1 March and 31 January lines stay out, leaving 3 detail rows and 2 summary groups.
        for (QDate day : {QDate(2024, 2, 1), QDate(2024, 2, 17), QDate(2024, 2, 29)}) {
            pressShow(day);
            QCOMPARE(forms->messages, QStringList());
            QCOMPARE(fIntrastat->dsIntrastatDet->recordCount(), 3);
            QCOMPARE(fIntrastat->dsIntrastatCum->recordCount(), 2);
            // Ordered by the goods code; sums of value, mass and supplementary units.
            PgQuery* cum = fIntrastat->dsIntrastatCum;
            QCOMPARE(cum->fieldByName("cod_nc_8").asString(), "22021000");
            cum->next();
            // After next() comes the 84713000 group. Its value is 100 + 50 = 150, its mass is 2 ×
            // 1.5 + 3 × 1.5 = 7.5, and its quantity is 2 + 3 = 5, so the sum of supplementary
            // units follows cant and not cant_su.
            QCOMPARE(cum->fieldByName("sum_val_lei").asFloat(), 150.0);
            QCOMPARE(cum->fieldByName("sum_net_mass").asFloat(), 7.5);
            QCOMPARE(cum->fieldByName("sum_qty_in_sppl_units").asFloat(), 5.0);
            // The summary grid must show the summary query's 2 rows and the detail grid the detail
            // query's 3 rows.
            QCOMPARE(fIntrastat->cxGrid1DBTableView1->controller()->rowCount(), 2);
            QCOMPARE(fIntrastat->cxGridDBTableView1->controller()->rowCount(), 3);
        }
        // The picker alone reloads nothing.
        fIntrastat->DateTimePicker1->setDate(QDate(2024, 3, 5));
        QCOMPARE(fIntrastat->dsIntrastatDet->recordCount(), 3);
        // Closing empties both; showing again starts from today.
        fIntrastat->close();
        // Both queries have to be inactive after the close, not merely empty.
        QVERIFY(!fIntrastat->dsIntrastatCum->active() && !fIntrastat->dsIntrastatDet->active());
        fIntrastat->show();
        QCOMPARE(fIntrastat->DateTimePicker1->date(), QDate::currentDate());
    }

    void aMonthWithoutLinesShowsEmptyGrids()
    {
        // A month with no lines is not an error: the summary query opens and stays active with
        // zero rows.
        pressShow(QDate(2024, 6, 1));
        QCOMPARE(forms->messages, QStringList());
        QVERIFY(fIntrastat->dsIntrastatCum->active());
        QCOMPARE(fIntrastat->dsIntrastatDet->recordCount(), 0);
    }

    // Each row breaks the table beneath the view in a different way. The expected message names
    // dsIntrastatCum, and the test then checks that the detail query never opened.
    void aFailingQueryIsNamedAndStopsTheNext_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("column missing")
            << "alter table lines drop column tara_origine cascade"
            << "dsIntrastatCum: column \"tara_origine\" does not exist";
        // su changes from the text kind the field is declared as (WideMemo) to varchar, which
        // arrives as WideString and is refused as a type mismatch.
        QTest::newRow("column of another kind")
            << "alter table lines alter column su type varchar(10)"
            << "dsIntrastatCum: Type mismatch for field 'su', expecting: WideMemo actual: WideString.";
    }

    void aFailingQueryIsNamedAndStopsTheNext()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // The view has to be dropped before its table is altered and recreated afterwards, because
        // `select *` in a view takes the column list as it stands when the view is created.
        sandbox::execute(db, "drop view view_intrastat_intrari_detaliat");
        sandbox::execute(db, sql);
        sandbox::execute(db, "create view view_intrastat_intrari_detaliat as select * from lines");
        pressShow(QDate(2024, 2, 1));
        QCOMPARE(forms->messages.size(), 1);
        // Only the start of the message is compared, since the server's text may go on; on failure
        // the whole message is printed.
        QVERIFY2(forms->messages.first().startsWith(message), qPrintable(forms->messages.first()));
        QVERIFY(!fIntrastat->dsIntrastatCum->active());
        QVERIFY(!fIntrastat->dsIntrastatDet->active());
    }

    void missingFunctionIsNamedAndNoFileIsWritten()
    {
        // Without the function the XML query fails, so the file is never created and a single
        // dsXML message is shown.
        sandbox::execute(db, "drop function o_gen_xml_intrastat(double precision)");
        forms->saveAnswer = forms->documents() + "/x.xml";
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(forms->messages.size(), 1);
        QVERIFY2(forms->messages.first().startsWith("dsXML: function o_gen_xml_intrastat"), qPrintable(forms->messages.first()));
        QVERIFY(!QFile::exists(forms->documents() + "/x.xml"));
        QVERIFY(!fIntrastat->dsXML->active());
    }

    void xmlFileHoldsTheRowsAsLines_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QByteArray>("bytes");
        // Every expected file begins with the same three bytes, which are all that "no row"
        // leaves. Each row then ends in CR LF, even an empty one, while a line feed inside a row
        // is written unchanged.
        QTest::newRow("no row") << "select null::text where false" << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("three rows") << "values ('<a>'), (''), ('ăș')"
                                    << QByteArray("\xEF\xBB\xBF<a>\r\n\r\n") + QString::fromUtf8("ăș").toUtf8() + "\r\n";
        QTest::newRow("line feed inside") << "values (E'<x>\\n</x>')" << QByteArray("\xEF\xBB\xBF<x>\n</x>\r\n");
    }

    void xmlFileHoldsTheRowsAsLines()
    {
        QFETCH(QString, rows);
        QFETCH(QByteArray, bytes);
        // calls records each argument the replaced function receives.
        sandbox::execute(db, "create table calls (p double precision)");
        sandbox::execute(db, "drop function o_gen_xml_intrastat(double precision)");
        sandbox::execute(db, "create function o_gen_xml_intrastat(p double precision) returns setof text"
                             " language plpgsql as $$ begin insert into calls values (p); return query " + rows + "; end $$");
        // A time of day is set on purpose, so the check on calls below proves it is dropped.
        fIntrastat->DateTimePicker1->setDateTimeValue(TDateTime::fromDateTime(QDateTime(QDate(2025, 5, 17), QTime(15, 30))));
        const QString path = forms->documents() + "/declaratie.xml";
        forms->saveAnswer = path;
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(forms->filters, QStringList{"*.xml"});
        // The proposed name is the documents folder plus Intrastat_, the locale's short month name
        // and the year. The month name is read from QLocale so the test holds under any default
        // locale.
        const QString month = QLocale().monthName(5, QLocale::ShortFormat);
        QCOMPARE(forms->proposed, QStringList{forms->documents() + "/Intrastat_" + month + "-2025.xml"});
        QCOMPARE(fileBytes(path), bytes);
        QCOMPARE(fIntrastat->LabelPathSave->text(), path);
        // The picked day itself, without its time of day; the query's transaction has ended
        // by the time it returns, so another session sees the call at once.
        QCOMPARE(sandbox::query(db, "select p from calls"), QList<QStringList>({{QString::number(TDateTime::fromDate(QDate(2025, 5, 17)).value)}}));
        // The XML query is closed again once the file has been written.
        QVERIFY(!fIntrastat->dsXML->active());
        // Clicking the label hands the saved path on to be opened.
        QTest::mouseClick(fIntrastat->LabelPathSave, Qt::LeftButton);
        QCOMPARE(forms->opened, QStringList{path});
    }

    // A long path is cut in the label; the window keeps its width and the click opens the whole.
    void aLongPathLeavesTheWindowItsWidth()
    {
        const QString folder = forms->documents() + "/";
        // The folder, then 175 − folder length − 4 n's, then the 4 characters of ".xml" make
        // exactly 175 characters. For example, a 40-character folder gets 131 n's.
        const QString path = folder + QString(175 - folder.size() - 4, u'n') + ".xml";
        QCOMPARE(path.size(), 175);
        forms->saveAnswer = path;
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(fIntrastat->LabelPathSave->text(), path);
        QCoreApplication::processEvents();  // the layout settles
        // The window keeps its width of 1025, and both the label and the button after it still end
        // inside it.
        QCOMPARE(fIntrastat->width(), 1025);
        QVERIFY(fIntrastat->LabelPathSave->geometry().right() < fIntrastat->width());
        QVERIFY(fIntrastat->cxButton5->geometry().right() < fIntrastat->width());
        // shownText carries the ellipsis while text() still holds the whole path, which is what
        // the click hands on.
        QVERIFY(fIntrastat->LabelPathSave->shownText().contains(u'…'));
        QTest::mouseClick(fIntrastat->LabelPathSave, Qt::LeftButton);
        QCOMPARE(forms->opened, QStringList{path});
    }

    // The section headings keep the caption text colour whatever colour the form's text takes.
    void sectionHeadingsTakeTheCaptionTextColour()
    {
        // Label6 turning red shows that the form's palette reaches its labels, so Label1 and
        // Label2 keeping captionTextColor is not merely a palette that never changed.
        QPalette red = fIntrastat->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        fIntrastat->setPalette(red);
        QCOMPARE(fIntrastat->Label6->palette().color(QPalette::WindowText), QColor(Qt::red));
        for (QLabel* heading : {fIntrastat->Label1, fIntrastat->Label2})
            QCOMPARE(heading->palette().color(QPalette::WindowText), captionTextColor());
    }

    // Saving over an earlier declaration keeps its mode; a link stays and its file is rewritten.
    void savingOverAnEarlierFileKeepsItsModeAndLink_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("file of mode 0600") << false;
        QTest::newRow("symbolic link") << true;
    }
    // The earlier file is first written with owner read and write only. Through a link, the save
    // target is Intrastat.xml, which points at real.xml.
    void savingOverAnEarlierFileKeepsItsModeAndLink()
    {
        QFETCH(bool, throughLink);
        const QString real = forms->documents() + "/real.xml";
        QFile file(real);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        const QString target = throughLink ? forms->documents() + "/Intrastat.xml" : real;
        if (throughLink)
            QVERIFY(QFile::link("real.xml", target));
        forms->saveAnswer = target;
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QVERIFY(fileBytes(real) != "earlier");
        // The target must still be a link after the save, so real.xml itself was rewritten rather
        // than the link being replaced by a file.
        QCOMPARE(QFileInfo(target).isSymLink(), throughLink);
        // The expected set is owner read and write, with no group or other bits, the same as
        // before the save.
        QCOMPARE(QFile::permissions(real), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(fIntrastat->LabelPathSave->text(), target);
    }

    void cancelledOrFailedSaveLeavesEverythingAsItWas()
    {
        sandbox::execute(db, "create table calls (p double precision)");
        sandbox::execute(db, "create table failing (reason text)");
        sandbox::execute(db, "drop function o_gen_xml_intrastat(double precision)");
        sandbox::execute(db, "create function o_gen_xml_intrastat(p double precision) returns setof text"
                             " language plpgsql as $$ begin insert into calls values (p);"
                             " if exists (select from failing) then raise exception 'no XML'; end if;"
                             " return next 'new'; end $$");
        const QString earlier = forms->documents() + "/earlier.xml";
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();

        // A null answer stands for a cancelled dialog. The empty calls table then shows that the
        // function was never run.
        forms->saveAnswer = std::nullopt;
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(sandbox::query(db, "select count(*) from calls").first().first(), "0");
        // Before any save the label hands its empty text on.
        QTest::mouseClick(fIntrastat->LabelPathSave, Qt::LeftButton);
        // opened holds one empty string, the label's text before any save.
        QCOMPARE(forms->opened, QStringList{QString()});

        const QString saved = forms->documents() + "/saved.xml";
        forms->saveAnswer = saved;
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(fIntrastat->LabelPathSave->text(), saved);

        // A folder in the file's place, and a folder that does not exist.
        QVERIFY(QDir().mkpath(forms->documents() + "/folder.xml"));
        // Neither target can be created as a file. Each failure shows one message quoting the
        // path, and the label keeps the last saved path.
        for (const QString& target : {forms->documents() + "/folder.xml", forms->documents() + "/missing/x.xml"}) {
            forms->messages.clear();
            forms->saveAnswer = target;
            QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
            QCOMPARE(forms->messages.size(), 1);
            QVERIFY2(forms->messages.first().startsWith("Cannot create file \"" + target + "\". "), qPrintable(forms->messages.first()));
            QCOMPARE(fIntrastat->LabelPathSave->text(), saved);
            QVERIFY(!fIntrastat->dsXML->active());
        }

        // The function fails while the earlier file is the target.
        sandbox::execute(db, "insert into failing values ('on')");
        forms->messages.clear();
        forms->saveAnswer = earlier;
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(forms->messages.size(), 1);
        QVERIFY2(forms->messages.first().contains("no XML"), qPrintable(forms->messages.first()));
        QCOMPARE(fileBytes(earlier), QByteArray("kept"));
        QCOMPARE(fIntrastat->LabelPathSave->text(), saved);
        QVERIFY(!fIntrastat->dsXML->active());
    }

    // The function's work is refused only as its transaction ends: the refusal is the
    // XML query's error, nothing is written, and the next query on the link runs.
    void refusedAtTheEndOfTheTransactionWritesNoFile()
    {
        // One line in February gives the show queries after the refusals something to count.
        addLine("2024-02-03", "84713000", 1, 1, 1);
        sandbox::execute(db, "create table declarations (p double precision)");
        sandbox::execute(db, "drop function o_gen_xml_intrastat(double precision)");
        sandbox::execute(db, "create function o_gen_xml_intrastat(p double precision) returns setof text"
                             " language plpgsql as $$ begin insert into declarations values (p);"
                             " return next '<x/>'; end $$");
        const QString saved = forms->documents() + "/saved.xml";
        forms->saveAnswer = saved;
        QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
        QCOMPARE(forms->messages, QStringList());
        const QString earlier = forms->documents() + "/earlier.xml";
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();

        sandbox::execute(db, "create function refuse_declaration() returns trigger language plpgsql"
                             " as $$ begin raise exception 'the declaration is refused'; end $$");
        // A deferred constraint trigger fires only at commit, so the function's insert and its
        // return both succeed and the error comes only as the transaction ends.
        sandbox::execute(db, "create constraint trigger declaration_check after insert on declarations"
                             " deferrable initially deferred for each row execute function refuse_declaration()");
        const QString fresh = forms->documents() + "/fresh.xml";
        // Both a path with no file and an existing file are tried: neither may be written, and the
        // earlier one keeps its content.
        for (const QString& target : {fresh, earlier}) {
            forms->messages.clear();
            forms->saveAnswer = target;
            QTest::mouseClick(fIntrastat->cxButton2, Qt::LeftButton);
            QCOMPARE(forms->messages.size(), 1);
            QVERIFY2(forms->messages.first().startsWith("dsXML: the declaration is refused"), qPrintable(forms->messages.first()));
            QCOMPARE(fIntrastat->LabelPathSave->text(), saved);
            QVERIFY(!fIntrastat->dsXML->active());
        }
        QVERIFY(!QFile::exists(fresh));
        QCOMPARE(fileBytes(earlier), QByteArray("kept"));
        // Only the row from the first, accepted save remains, because each refused transaction was
        // rolled back.
        QCOMPARE(sandbox::query(db, "select count(*) from declarations").first().first(), "1");

        forms->messages.clear();
        // After the refusals the same connection must still run both show queries without a
        // message.
        pressShow(QDate(2024, 2, 3));
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(fIntrastat->dsIntrastatCum->recordCount(), 1);
        QCOMPARE(fIntrastat->dsIntrastatDet->recordCount(), 1);
    }

    void worksAgainAfterTheServerRestarted()
    {
        addLine("2024-02-03", "84713000", 1, 1, 1);
        // The first show opens the queries before the restart. The second show must then succeed
        // on the restarted server with no message.
        pressShow(QDate(2024, 2, 3));
        sandbox::restartServer();
        pressShow(QDate(2024, 2, 3));
        QCOMPARE(forms->messages, QStringList());
        QCOMPARE(fIntrastat->dsIntrastatDet->recordCount(), 1);
    }
};

QTEST_MAIN(DeclarationTest)
#include "test_declaration.moc"
