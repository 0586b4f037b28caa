/*
 * Checks the per-column grid filter against a sandbox database. initTestCase builds a notes table
 * with one row per fixture name plus a row of nulls. init opens a fresh query and
 * GridViewController on that table before every test row. Each test types filter text into a
 * column and compares the names left on display. Tests that switch the locale depend on cleanup to
 * restore the Romanian default. The folding tests build their own word tables and a separate view
 * through filteredWords, and integersCompareExactly swaps in its own query and controller over a
 * bigint table.
 */
#include "db/PgQuery.h"
#include "grid/GridViewController.h"
#include "support/Connections.h"
#include "support/QueryGrid.h"
#include "support/Sandbox.h"

#include <QTest>

#include <functional>

// The filter of a grid view: plain text is found literally and without regard to case,
// "%" and "_" make a pattern for the whole value, numbers and dates compare with an
// optional operator, nulls pass no condition, and several conditions must all hold.
class GridFilterTest : public QObject {
    Q_OBJECT

    QString db;
    std::unique_ptr<PgConnection> connection;
    // init rebuilds these before every test row, so no filter carries over; integersCompareExactly
    // replaces query and controller for its own table.
    std::unique_ptr<PgQuery> query;
    std::unique_ptr<GridViewController> controller;

    // The names of the rows shown, in display order.
    QStringList shown()
    {
        // Each display row is mapped back to its data row and column 0 is read; init shows name
        // there, so the row of nulls shows as an empty string.
        QStringList names;
        for (int r = 0; r < controller->rowCount(); ++r)
            names << controller->displayText(controller->row(r).dataRow, 0);
        return names;
    }

    // The fixture's names, row by row; a last row holds nulls only.
    static QStringList names()
    {
        // Index i becomes row id i in initTestCase, where qty is i * 2.5, the day of month is 20 +
        // i % 11, done holds when i % 3 == 0, and code is "odd" for odd i. For example, "axb" at
        // index 3 has qty 7.5, day 23, done true and code "odd".
        return {"100% pure", "100 pure", "a_b",     "axb",     "star*", "sta", "[x]",      "x",          "back\\slash",
                "backslash", "it's",     "say \"hi\"", "dot.com", "dotXcom", "a+b", "aab", "(x)", "^start", "end$",
                "Ăla mare",  "ăla mic",  "MIXED case", "a|b", "{2}"};
    }

    // Builds an expected list from a predicate on the fixture index; for example, i != 0 drops
    // only "100% pure". The row of nulls is never part of the result.
    static QStringList namesWhere(const std::function<bool(int)>& keep)
    {
        QStringList kept;
        for (int i = 0; i < names().size(); ++i) {
            if (keep(i))
                kept << names()[i];
        }
        return kept;
    }

    // Finds a column by the field it shows, in the order the query selects; returns -1 when no
    // column shows that field.
    int column(const QString& field)
    {
        for (int c = 0; c < controller->columnCount(); ++c) {
            if (controller->column(c).fieldName == field)
                return c;
        }
        return -1;
    }

    // The labels of the rows of `table` (label, word, in id order) that the filter `typed`
    // shows on its word, under the default locale.
    QStringList filteredWords(const QString& table, const QString& typed, bool caseInsensitive = true)
    {
        // Labels sit in column 0 for reading and the filter goes on the word column 1, so a hit is
        // reported by its label even when the stored word is spelled differently.
        const auto words = makeQuery("dsWords", connection.get(), {"select label, word from " + table + " order by id"},
                                     {{"label", DataType::WideMemo}, {"word", DataType::WideMemo}});
        GridViewController view;
        // Case sensitivity is set before the query is shown, and the filter is typed only after
        // open, the same order that init and the tests use.
        view.setCaseInsensitive(caseInsensitive);
        showQuery(view, *words);
        words->open();
        view.setFilterText(1, typed);
        QStringList rows;
        for (int r = 0; r < view.rowCount(); ++r)
            rows << view.displayText(view.row(r).dataRow, 0);
        return rows;
    }

private slots:
    void initTestCase()
    {
        // Short dates dd.MM.yyyy and a decimal comma.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        db = sandbox::createCompanyDatabase();
        connection = sandboxConnection(db);
        // Runs once for the whole class. Each row id equals its index in names(), and init's order
        // by id keeps that as the display order.
        sandbox::execute(db, "create table notes (id int, name text, qty double precision, day date, done boolean, code varchar(10))");
        for (int i = 0; i < names().size(); ++i) {
            // The day of month cycles through eleven values, so indices 0, 11 and 22 share the
            // 20th and indices 2 and 13 share the 22nd.
            sandbox::execute(db, "insert into notes values ($1, $2, $3, $4, $5, $6)",
                             {QString::number(i), names()[i], QString::number(i * 2.5), QStringLiteral("2025-04-%1").arg(20 + i % 11),
                              i % 3 == 0 ? "true" : "false", i % 2 ? "odd" : "even"});
        }
        // Id 100 sorts after all 24 fixture rows, so the row of nulls is always shown last, which
        // anOperatorAloneFiltersNothingYet expects.
        sandbox::execute(db, "insert into notes values (100, null, null, null, null, null)");
    }

    // Runs after every test row, so a locale set by one data row never reaches the next.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania)); }

    void init()
    {
        // The query selects the columns in the order name, qty, day, done, code; that order sets
        // column indices and the order of parts in filterDescription.
        query = makeQuery("dsNotes", connection.get(), {"select name, qty, day, done, code from notes order by id"},
                          {{"name", DataType::WideMemo}, {"qty", DataType::Float}, {"day", DataType::Date},
                           {"done", DataType::Boolean}, {"code", DataType::WideString, 10}});
        query->setReadOnly(true);
        controller = std::make_unique<GridViewController>();
        showQuery(*controller, *query);
        query->open();
    }

    // Each row types text that regular expressions, LIKE patterns or quoting would treat as
    // special; it must match only the names that contain it exactly as written.
    void textIsFoundLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("star") << "*" << QStringList{"star*"};
        QTest::newRow("bracket") << "[" << QStringList{"[x]"};
        QTest::newRow("backslash") << "\\" << QStringList{"back\\slash"};
        QTest::newRow("apostrophe") << "'" << QStringList{"it's"};
        QTest::newRow("double quote") << "\"" << QStringList{"say \"hi\""};
        QTest::newRow("dot") << "t.c" << QStringList{"dot.com"};
        QTest::newRow("plus") << "a+" << QStringList{"a+b"};
        QTest::newRow("parentheses") << "(x)" << QStringList{"(x)"};
        QTest::newRow("caret") << "^s" << QStringList{"^start"};
        QTest::newRow("dollar") << "d$" << QStringList{"end$"};
        QTest::newRow("bar") << "|" << QStringList{"a|b"};
        QTest::newRow("braces") << "{2}" << QStringList{"{2}"};
        // "0 p" finds "100 pure" but not "100% pure", because only in the first does a blank
        // follow the zero directly.
        QTest::newRow("blank inside") << "0 p" << QStringList{"100 pure"};
        QTest::newRow("upper case typed") << "MIXED" << QStringList{"MIXED case"};
        QTest::newRow("lower case typed") << "mixed" << QStringList{"MIXED case"};
        // A typed capital A with breve finds both the capital and the small form.
        QTest::newRow("letters beyond ASCII") << "ĂLA" << QStringList{"Ăla mare", "ăla mic"};
        QTest::newRow("nothing contains it") << "zzz" << QStringList{};
    }

    void textIsFoundLiterally()
    {
        QFETCH(QString, typed);
        controller->setFilterText(column("name"), typed);
        QTEST(shown(), "rows");
        // filtered() is true even when no row is left, as the "zzz" row shows.
        QVERIFY(controller->filtered());
    }

    void wildcardsMatchTheWholeValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        // "sta%" requires the whole value to start with "sta", so "star*" and "sta" pass.
        QTest::newRow("start") << "sta%" << QStringList{"star*", "sta"};
        // "star*" contains "tar" but does not start with it, so no row passes.
        QTest::newRow("start, not inside") << "tar%" << QStringList{};
        QTest::newRow("end") << "%com" << QStringList{"dot.com", "dotXcom"};
        QTest::newRow("end, not inside") << "%pur" << QStringList{};
        // The five names that start with "a" and end with "b" pass, whatever lies between; "aab"
        // counts too.
        QTest::newRow("middle") << "a%b" << QStringList{"a_b", "axb", "a+b", "aab", "a|b"};
        QTest::newRow("one character") << "dot_com" << QStringList{"dot.com", "dotXcom"};
        // Only "x" is exactly one character long.
        QTest::newRow("one character only") << "_" << QStringList{"x"};
        QTest::newRow("one letter beyond ASCII") << "_la m%" << QStringList{"Ăla mare", "ăla mic"};
        // Every fixture name passes, but the row of nulls does not.
        QTest::newRow("any text, never null") << "%" << names();
        QTest::newRow("case ignored") << "mixed%" << QStringList{"MIXED case"};
        // "$" stays a literal, so the pattern means "ends with $" and only "end$" passes.
        QTest::newRow("special characters stay literal") << "%$" << QStringList{"end$"};
        // With no "%" or "_", the text is a plain case-insensitive contains.
        QTest::newRow("plain text anywhere") << "PURE" << QStringList{"100% pure", "100 pure"};
    }

    void wildcardsMatchTheWholeValue()
    {
        QFETCH(QString, typed);
        controller->setFilterText(column("name"), typed);
        QTEST(shown(), "rows");
    }

    // Capitals with diacritics fold like any other letter, both ways.
    void lettersBeyondAsciiFoldBothWays_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        // The table holds the words themselves as labels, with ids 1 to 5; "sare" contains neither
        // s-comma nor t-comma and never passes.
        QTest::newRow("small finds capital") << "ș" << QStringList{"Ștergător", "ștampilă"};
        QTest::newRow("capital finds small") << "Ș" << QStringList{"Ștergător", "ștampilă"};
        QTest::newRow("inside a word") << "ț" << QStringList{"Țară", "ÎNGHEȚATĂ"};
        QTest::newRow("whole word") << "înghețată" << QStringList{"ÎNGHEȚATĂ"};
        // Ends with a-breve in either case: "ștampilă", "Țară" and "ÎNGHEȚATĂ" pass, while
        // "Ștergător" and "sare" do not.
        QTest::newRow("pattern") << "%Ă" << QStringList{"ștampilă", "Țară", "ÎNGHEȚATĂ"};
    }

    void lettersBeyondAsciiFoldBothWays()
    {
        QFETCH(QString, typed);
        // "if not exists" is needed because this runs once per data row and the table persists.
        // "with ordinality" numbers the words in array order, which filteredWords orders by.
        sandbox::execute(db, "create table if not exists ro_words as select word as label, word, id from"
                             " unnest(array['Ștergător', 'ștampilă', 'Țară', 'ÎNGHEȚATĂ', 'sare']) with ordinality as w(word, id)");
        QTEST(filteredWords("ro_words", typed), "rows");
    }

    // The filter finds what the order of the language takes as the same text: a letter
    // composed or as a base and its combining mark, Romanian s and t with a comma below
    // or a cedilla, the Turkish dotted and dotless i; "_" takes a letter with its marks,
    // and "\" makes a wildcard literal.
    void textFoldsAsTheOrderCompares_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        // The three spellings of the same s: comma below, cedilla precomposed, and S plus a
        // combining cedilla.
        const QStringList both{"Ș comma", "Ş cedilla", "Ş decomposed"};
        QTest::newRow("ro_RO comma finds cedilla") << "ro_RO" << "ș" << both;
        QTest::newRow("ro_RO cedilla finds comma") << "ro_RO" << "ş" << both;
        QTest::newRow("ro_RO capital cedilla") << "ro_RO" << "Ş" << both;
        QTest::newRow("ro_RO t with cedilla") << "ro_RO" << "ţară" << QStringList{"Ț comma", "Ţ cedilla"};
        QTest::newRow("ro_RO cedilla in a pattern") << "ro_RO" << "ş%" << both;
        // Under en_US the comma form stays distinct, so the typed cedilla finds only the two
        // cedilla spellings.
        QTest::newRow("en_US tells them apart") << "en_US" << "ş" << QStringList{"Ş cedilla", "Ş decomposed"};
        QTest::newRow("composed finds decomposed") << "ro_RO" << "é" << QStringList{"é composed", "é decomposed"};
        QTest::newRow("decomposed finds composed") << "ro_RO" << "cafe\u0301" << QStringList{"é composed", "é decomposed"};
        QTest::newRow("marks in either order") << "ro_RO" << "ậ" << QStringList{"ậ marks"};
        // A plain "e" is not taken as e-acute, so "cafe" finds only the unaccented word and not
        // "Café".
        QTest::newRow("base letter is another letter") << "ro_RO" << "cafe" << QStringList{"e"};
        // "caf_" must cover the whole four-letter value; a decomposed e-acute counts as one
        // letter, so all three spellings of the word pass.
        QTest::newRow("_ takes a letter with its mark") << "ro_RO" << "caf_" << QStringList{"é composed", "é decomposed", "e"};
        QTest::newRow("_ takes a letter with its marks, composed or not") << "ro_RO" << "_" << QStringList{"ậ marks", "x tilde"};
        // A bare "x" finds nothing, because the only x in the table carries a combining tilde.
        QTest::newRow("a letter stops before no mark") << "ro_RO" << "x" << QStringList{};
        QTest::newRow("tr_TR dotless i") << "tr_TR" << "ı" << QStringList{"I capital", "ı dotless"};
        QTest::newRow("tr_TR capital I") << "tr_TR" << "I" << QStringList{"I capital", "ı dotless"};
        // "5%" passes because its word "Vin 5%" contains an i.
        QTest::newRow("tr_TR dotted i") << "tr_TR" << "i" << QStringList{"İ capital", "i dotted", "5%"};
        QTest::newRow("tr_TR capital dotted İ") << "tr_TR" << "İ" << QStringList{"İ capital", "i dotted", "5%"};
        QTest::newRow("az_AZ capital I") << "az_AZ" << "I" << QStringList{"I capital", "ı dotless"};
        QTest::newRow("en_US i") << "en_US" << "i" << QStringList{"I capital", "i dotted", "5%"};
        QTest::newRow("en_US capital dotted İ") << "en_US" << "İ" << QStringList{"İ capital"};
        // An unescaped "%" makes this a pattern for the whole value, so it means "starts with 5";
        // "Vin 5%" starts with V and fails.
        QTest::newRow("% unescaped: starts with 5") << "en_US" << "5%" << QStringList{"5 kg"};
        QTest::newRow("% escaped: plain text anywhere") << "en_US" << "5\\%" << QStringList{"5%"};
        QTest::newRow("% escaped in a pattern") << "en_US" << "%5\\%" << QStringList{"5%"};
        QTest::newRow("_ unescaped") << "en_US" << "a_b" << QStringList{"a_b", "a-b"};
        QTest::newRow("_ escaped") << "en_US" << "a\\_b" << QStringList{"a_b"};
        QTest::newRow("_ escaped in a pattern") << "en_US" << "%\\_%" << QStringList{"a_b"};
        // The C++ literal is k\\s, an escaped backslash, which matches the single backslash in
        // "back\slash".
        QTest::newRow("backslash escaped") << "en_US" << "k\\\\s" << QStringList{"back\\slash"};
        // The C++ literal is k\s; a backslash before a letter escapes nothing and stays literal.
        QTest::newRow("backslash before a letter stays") << "en_US" << "k\\s" << QStringList{"back\\slash"};
        QTest::newRow("a NUL matches nothing") << "en_US" << QString("b") + QChar(0) + "a" << QStringList{};
    }

    void textFoldsAsTheOrderCompares()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        static const QList<QPair<QString, QString>> words{
            {"Ș comma", "Ștergător"}, {"Ş cedilla", "Ştergător"}, {"Ş decomposed", "S\u0327tergător"}, {"Ț comma", "ȚARĂ"},
            {"Ţ cedilla", "ŢARĂ"}, {"ậ marks", "a\u0302\u0323"},
            {"é composed", "Café"}, {"é decomposed", "Cafe\u0301"}, {"e", "cafe"}, {"x tilde", "x\u0303"},
            {"I capital", "IRMAK"}, {"ı dotless", "ırmak"}, {"İ capital", "İSTANBUL"}, {"i dotted", "istanbul"},
            {"5%", "Vin 5%"}, {"5 kg", "5 kg"}, {"a_b", "a_b"}, {"a-b", "a-b"}, {"back\\slash", "back\\slash"}};
        // Dropped and rebuilt for every row, so ids run from 0 in list order; the locale is set
        // only afterwards, just before filteredWords builds its view.
        sandbox::execute(db, "drop table if exists fold_words");
        sandbox::execute(db, "create table fold_words (id int, label text, word text)");
        for (int i = 0; i < words.size(); ++i)
            sandbox::execute(db, "insert into fold_words values ($1, $2, $3)", {QString::number(i), words[i].first, words[i].second});
        QLocale::setDefault(QLocale(locale));
        QTEST(filteredWords("fold_words", typed), "rows");
    }

    // What the order takes as the same text, the filter finds too: a no-break or other
    // Unicode space as a space, a ligature as its letters, and characters the order
    // ignores (soft hyphen, ZWJ, ZWNJ, CGJ) as nothing, in the stored and in the typed
    // text alike. A hit and a wildcard's span start and end on whole letters.
    void filterFoldsCompatibilityFormsAndIgnorables_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        // This table is built here in the data function, which runs before any row of the test;
        // the test function itself creates nothing.
        static const QList<QPair<QString, QString>> words{
            {"no-break space", "S.C.\u00A0Alfa SRL"}, {"narrow no-break space", "S.C.\u202FBeta SRL"},
            {"plain space", "S.C. Gama SRL"}, {"Cyrillic no-break space", "ООО\u00A0Ромашка"},
            {"soft hyphens", "Bu\u00ADcu\u00ADrești"}, {"Bucharest plain", "București"},
            {"ZWJ", "Con\u200Dstanța"}, {"ZWNJ", "Bra\u200Cșov"}, {"CGJ", "Sibi\u034Fu"},
            {"CGJ before a mark", "Cafe\u034F\u0301"}, {"é composed", "Café"}, {"é decomposed", "Cafe\u0301"},
            {"ĳ ligature", "ĳssel"}, {"ij letters", "Ijmuiden"}, {"fi ligature", "\uFB01rmă"},
            {"x tilde", "x\u0303"}, {"mark first", "\u0303 tilde"}, {"thumbs up", "👍 bun"}, {"thumbs up, skin tone", "👍🏽 bun"},
            {"İ capital", "İzmir"}, {"i plain", "ion"},
            {"Ș comma", "Ștergător"}, {"Ş cedilla", "Ştergător"}, {"Ş decomposed", "S\u0327tergător"},
            {"percent", "Vin 50%"}, {"full-width percent", "Vin 50％"}, {"500 kg", "500 kg"}};
        sandbox::execute(db, "drop table if exists compat_words");
        sandbox::execute(db, "create table compat_words (id int, label text, word text)");
        for (int i = 0; i < words.size(); ++i)
            sandbox::execute(db, "insert into compat_words values ($1, $2, $3)", {QString::number(i), words[i].first, words[i].second});

        // These lists group the labels of every spelling the filter should treat as the same text.
        const QStringList companies{"no-break space", "narrow no-break space", "plain space"};
        const QStringList bucharest{"soft hyphens", "Bucharest plain"};
        const QStringList ij{"ĳ ligature", "ij letters"};
        const QStringList cafe{"CGJ before a mark", "é composed", "é decomposed"};
        const QStringList s{"Ș comma", "Ş cedilla", "Ş decomposed"};
        QTest::newRow("no-break space stored") << "ro_RO" << true << "S.C. Alfa" << QStringList{"no-break space"};
        QTest::newRow("narrow no-break space stored") << "ro_RO" << true << "c. beta" << QStringList{"narrow no-break space"};
        QTest::newRow("no-break space typed") << "ro_RO" << true << "S.C.\u00A0Gama" << QStringList{"plain space"};
        QTest::newRow("ideographic space typed") << "ro_RO" << true << "c.\u3000gama" << QStringList{"plain space"};
        QTest::newRow("Ogham space mark typed") << "ro_RO" << true << "c.\u1680gama" << QStringList{"plain space"};
        // "c. " with a plain space matches all three company names, whichever space each one
        // stores.
        QTest::newRow("every space a space") << "ro_RO" << true << "c. " << companies;
        QTest::newRow("no-break space beyond Latin") << "ro_RO" << true << "ооо ром" << QStringList{"Cyrillic no-break space"};
        QTest::newRow("no-break space, with case") << "ro_RO" << false << "S.C. Alfa" << QStringList{"no-break space"};
        QTest::newRow("no-break space in a pattern") << "ro_RO" << true << "s.c. %srl" << companies;
        QTest::newRow("soft hyphens stored") << "ro_RO" << true << "bucurești" << bucharest;
        QTest::newRow("soft hyphen typed") << "ro_RO" << true << "bucu\u00ADrești" << bucharest;
        QTest::newRow("soft hyphens in a pattern") << "ro_RO" << true << "bucur%" << bucharest;
        QTest::newRow("soft hyphens, with case") << "ro_RO" << false << "București" << bucharest;
        QTest::newRow("ZWJ stored") << "ro_RO" << true << "constanța" << QStringList{"ZWJ"};
        QTest::newRow("ZWJ typed") << "ro_RO" << true << "cons\u200Dtanța" << QStringList{"ZWJ"};
        QTest::newRow("ZWNJ stored") << "ro_RO" << true << "brașov" << QStringList{"ZWNJ"};
        QTest::newRow("ZWNJ typed") << "ro_RO" << true << "bra\u200C\u200Cș" << QStringList{"ZWNJ"};
        QTest::newRow("CGJ stored") << "ro_RO" << true << "sibiu" << QStringList{"CGJ"};
        QTest::newRow("CGJ typed") << "ro_RO" << true << "s\u034Fibiu" << QStringList{"CGJ"};
        QTest::newRow("CGJ between a letter and its mark") << "ro_RO" << true << "café" << cafe;
        QTest::newRow("ligature stored") << "ro_RO" << true << "ij" << ij;
        QTest::newRow("ligature typed") << "ro_RO" << true << "ĳ" << ij;
        // With case respected, "ssel" finds only "ĳssel"; "Ijmuiden" has no "ssel" at all.
        QTest::newRow("ligature, with case") << "ro_RO" << false << "ssel" << QStringList{"ĳ ligature"};
        QTest::newRow("ligature beyond Latin-1") << "ro_RO" << true << "firmă" << QStringList{"fi ligature"};
        // A typed lone tilde finds only the value that starts with that mark, not the x that
        // carries it.
        QTest::newRow("lone mark finds no letter that carries it") << "ro_RO" << true << "\u0303" << QStringList{"mark first"};
        QTest::newRow("lone mark in a pattern") << "ro_RO" << true << "%\u0303%" << QStringList{"mark first"};
        // The plain emoji does not match the emoji that carries a skin-tone modifier, because a
        // hit must end on a whole character.
        QTest::newRow("an emoji without its modifier") << "ro_RO" << true << "👍" << QStringList{"thumbs up"};
        // Under ro_RO, "İzmir" does not start with i, while the ĳ ligature does, since it reads as
        // the letters ij.
        QTest::newRow("i% is not İ") << "ro_RO" << true << "i%" << QStringList{"ĳ ligature", "ij letters", "i plain"};
        QTest::newRow("_ takes İ whole") << "ro_RO" << true << "_zmir" << QStringList{"İ capital"};
        QTest::newRow("tr_TR i% is İ") << "tr_TR" << true << "i%" << QStringList{"ĳ ligature", "İ capital", "i plain"};
        // The full-width percent sign is matched as a percent sign but is never a wildcard, so
        // both "50%" spellings pass by containment.
        QTest::newRow("full-width % is no wildcard") << "ro_RO" << true << "50％" << QStringList{"percent", "full-width percent"};
        QTest::newRow("full-width % in a pattern") << "ro_RO" << true << "%50％" << QStringList{"percent", "full-width percent"};
        // The ASCII "%" is a wildcard: "50%" means "starts with 50", so only "500 kg" passes.
        QTest::newRow("% is a wildcard") << "ro_RO" << true << "50%" << QStringList{"500 kg"};
        QTest::newRow("ș finds both spellings") << "ro_RO" << true << "ște" << s;
        QTest::newRow("ş finds both spellings") << "ro_RO" << true << "ŞTE" << s;
        QTest::newRow("decomposed letters") << "ro_RO" << true << "cafe\u0301" << cafe;
        QTest::newRow("wildcards") << "ro_RO" << true << "_tergă%" << s;
    }

    void filterFoldsCompatibilityFormsAndIgnorables()
    {
        QFETCH(QString, locale);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, typed);
        QLocale::setDefault(QLocale(locale));
        // Locale and case rule come from the row; cleanup resets the locale afterwards.
        QTEST(filteredWords("compat_words", typed, caseInsensitive), "rows");
    }

    void eachKeystrokeNarrowsAndWideningRestores()
    {
        const int name = column("name");
        // Typed step by step, as a user would type; the list for "a" is captured so that going
        // back from "ab" can be compared with it.
        controller->setFilterText(name, "a");
        const QStringList withA = shown();
        controller->setFilterText(name, "ab");
        // Only "aab" contains "ab" written literally; "a_b", "a+b" and "a|b" fail.
        QCOMPARE(shown(), QStringList({"aab"}));
        controller->setFilterText(name, "a");
        QCOMPARE(shown(), withA);
        controller->setFilterText(name, QString());
        // Empty text removes the condition: all 25 rows, including the row of nulls, show again
        // and filtered() turns false.
        QCOMPARE(controller->rowCount(), query->recordCount());
        QVERIFY(!controller->filtered());
    }

    void caseMattersWhenTheViewSaysSo()
    {
        // Set on the controller that init built; the lower-case "mixed" then finds nothing.
        controller->setCaseInsensitive(false);
        controller->setFilterText(column("name"), "mixed");
        QCOMPARE(shown(), QStringList());
        controller->setFilterText(column("name"), "MIXED");
        QCOMPARE(shown(), QStringList({"MIXED case"}));
    }

    void numbersAndDatesCompare_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        // A bare number means equals: qty 5 is 2 * 2.5, which is index 2, "a_b".
        QTest::newRow("equal by default") << "qty" << "5" << QStringList{"a_b"};
        QTest::newRow("decimal comma") << "qty" << "7,5" << QStringList{"axb"};
        QTest::newRow("blanks around") << "qty" << " = 7,5 " << QStringList{"axb"};
        // 52.5 is 21 * 2.5, so indices 21 to 23 pass.
        QTest::newRow("greater or equal") << "qty" << ">=52,5" << QStringList{"MIXED case", "a|b", "{2}"};
        QTest::newRow("less") << "qty" << "<5" << QStringList{"100% pure", "100 pure"};
        QTest::newRow("not equal") << "qty" << "<>0" << namesWhere([](int i) { return i != 0; });
        // Day 22 means i % 11 == 2, which is indices 2 and 13.
        QTest::newRow("date equal") << "day" << "22.04.2025" << QStringList{"a_b", "dotXcom"};
        // Only day 20 lies before the 21st, which means indices 0, 11 and 22.
        QTest::newRow("date before") << "day" << "<21.04.2025" << QStringList{"100% pure", "say \"hi\"", "a|b"};
        QTest::newRow("iso date") << "day" << "<=2025-04-20" << QStringList{"100% pure", "say \"hi\"", "a|b"};
        QTest::newRow("boolean") << "done" << "true" << QStringList{"100% pure", "axb", "[x]", "backslash", "dot.com", "aab", "end$", "MIXED case"};
        QTest::newRow("boolean not equal") << "done" << "<>true" << namesWhere([](int i) { return i % 3 != 0; });
        // Every qty is at least 0, so all 24 fixture rows pass and the null row does not.
        QTest::newRow("every number") << "qty" << ">-1" << names();
        QTest::newRow("every date") << "day" << ">=01.01.0001" << names();
        QTest::newRow("not a number matches nothing") << "qty" << "abc" << QStringList{};
        // "inf" and "NaN" are not read as numbers, so these conditions match nothing.
        QTest::newRow("infinity is no number") << "qty" << "<inf" << QStringList{};
        QTest::newRow("NaN is no number") << "qty" << "<>NaN" << QStringList{};
    }

    void numbersAndDatesCompare()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        // column(field) picks the column shown for that field; each row expects only fixture
        // names, never the row of nulls.
        controller->setFilterText(column(field), typed);
        QTEST(shown(), "rows");  // never the row of nulls
    }

    // Typed numbers and dates read the user's locale. Numbers read no group separator: "."
    // is a decimal point where the locale does not group digits with it and no number where
    // it does ("1.500" is not 1.5 there), and a text that reads as no number matches
    // nothing. A two-digit year is 2000 to 2099, 29 February of "00" included; a year
    // before 1 is refused and matches nothing.
    void typedValuesReadTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        // In ro_RO the point is a group separator, so "7.5" reads as no number and matches
        // nothing.
        QTest::newRow("ro_RO point") << "ro_RO" << "qty" << "7.5" << QStringList{};
        QTest::newRow("ro_RO comma") << "ro_RO" << "qty" << "7,5" << QStringList{"axb"};
        QTest::newRow("ro_RO point before three digits") << "ro_RO" << "qty" << "<=2.500" << QStringList{};
        QTest::newRow("de_DE point before three digits") << "de_DE" << "qty" << "5.000" << QStringList{};
        QTest::newRow("de_DE comma") << "de_DE" << "qty" << "7,5" << QStringList{"axb"};
        QTest::newRow("en_US point") << "en_US" << "qty" << "7.5" << QStringList{"axb"};
        QTest::newRow("en_US comma") << "en_US" << "qty" << "<1,000" << QStringList{};
        QTest::newRow("C point") << "C" << "qty" << "7.5" << QStringList{"axb"};
        QTest::newRow("C comma") << "C" << "qty" << "<1,000" << QStringList{};
        // A two-digit year 25 falls in the 2000s, and day 22 gives indices 2 and 13.
        QTest::newRow("en_US two-digit year") << "en_US" << "day" << "4/22/25" << QStringList{"a_b", "dotXcom"};
        // 29 February of year 00 is read as a valid leap day, and every stored day lies after it.
        QTest::newRow("en_US 29 February 00") << "en_US" << "day" << ">2/29/00" << names();
        QTest::newRow("de_DE 29 February 00") << "de_DE" << "day" << ">=29.02.00" << names();
        // Year 01 has no 29 February, so the text is refused and matches nothing.
        QTest::newRow("de_DE 29 February 01") << "de_DE" << "day" << ">=29.02.01" << QStringList{};
        QTest::newRow("ro_RO year before 1") << "ro_RO" << "day" << ">=01.01.-0044" << QStringList{};
    }

    void typedValuesReadTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        // The locale changes after init has built the controller and before the text is typed.
        QLocale::setDefault(QLocale(locale));
        controller->setFilterText(column(field), typed);
        QTEST(shown(), "rows");
    }

    // Whole numbers compare as 64-bit integers, beyond the 53 bits that a double holds.
    void integersCompareExactly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("2^53") << "9007199254740992" << QStringList{"two to 53"};
        QTest::newRow("2^53 + 1") << "9007199254740993" << QStringList{"one more"};
        // Only 2^53 + 1 and the int64 maximum exceed 2^53; a double could not tell 2^53 and 2^53 +
        // 1 apart.
        QTest::newRow("above 2^53") << ">9007199254740992" << QStringList{"one more", "largest"};
        QTest::newRow("not 2^53 + 1") << "<>9007199254740993" << QStringList{"two to 53", "smallest", "three", "largest"};
        QTest::newRow("smallest") << "<=-9223372036854775808" << QStringList{"smallest"};
        QTest::newRow("largest") << "9223372036854775807" << QStringList{"largest"};
        // Below 3.5 lie only the int64 minimum and 3.
        QTest::newRow("below a fraction") << "<3,5" << QStringList{"smallest", "three"};
        QTest::newRow("above a fraction") << ">2,5" << QStringList{"two to 53", "one more", "three", "largest"};
        // No integer equals 3.5, so nothing passes; "3,0" equals the stored 3 exactly.
        QTest::newRow("equal to a fraction") << "3,5" << QStringList{};
        QTest::newRow("equal to a whole real") << "3,0" << QStringList{"three"};
        // 1e19 lies beyond the int64 range, so every stored value is below it, and likewise above
        // -1e19.
        QTest::newRow("below a real beyond the range") << "<1e19" << QStringList{"two to 53", "one more", "smallest", "three", "largest"};
        QTest::newRow("above a real beyond the range") << ">-1e19" << QStringList{"two to 53", "one more", "smallest", "three", "largest"};
    }

    void integersCompareExactly()
    {
        // Rebuilt for every row; the query and controller from init are replaced. "name" stays in
        // column 0 for shown() and "n" is column 1.
        sandbox::execute(db, "drop table if exists counts");
        sandbox::execute(db, "create table counts (id int, name text, n bigint)");
        sandbox::execute(db, "insert into counts values (1, 'two to 53', 9007199254740992), (2, 'one more', 9007199254740993),"
                             " (3, 'smallest', -9223372036854775808), (4, 'three', 3), (5, 'largest', 9223372036854775807)");
        query = makeQuery("dsCounts", connection.get(), {"select name, n from counts order by id"},
                          {{"name", DataType::WideMemo}, {"n", DataType::LargeInt}});
        query->setReadOnly(true);
        controller = std::make_unique<GridViewController>();
        showQuery(*controller, *query);
        query->open();
        QFETCH(QString, typed);
        controller->setFilterText(column("n"), typed);
        QTEST(shown(), "rows");
    }

    void anOperatorAloneFiltersNothingYet()
    {
        // An operator with no value sets no condition: filtered() stays false and all 25 rows
        // show, the row of nulls last as an empty string.
        controller->setFilterText(column("qty"), ">=");
        QVERIFY(!controller->filtered());
        QCOMPARE(shown(), names() << QString());
    }

    void allConditionsMustHold()
    {
        // Indices 0 to 15 have qty below 40, "EVEN" keeps even indices without regard to case, and
        // among those "a" keeps indices 2, 4, 8 and 14.
        controller->setFilterText(column("name"), "a");
        controller->setFilterText(column("code"), "EVEN");
        controller->setFilterText(column("qty"), "<40");
        QCOMPARE(shown(), QStringList({"a_b", "star*", "back\\slash", "a+b"}));
        // The parts follow column order (name, qty, code), not the order in which the conditions
        // were typed.
        QCOMPARE(controller->filterDescription(), "name contains 'a' and qty < 40 and code contains 'EVEN'");
        // Clearing drops every condition at once: all rows return and the description is empty.
        controller->clearFilter();
        QCOMPARE(controller->rowCount(), query->recordCount());
        QCOMPARE(controller->filterDescription(), QString());
    }
};

QTEST_MAIN(GridFilterTest)
#include "test_grid_filter.moc"
