/*
 * Table-driven checks that toServerSql rewrites colon-prefixed names in SQL into numbered server
 * placeholders and lists each distinct name once, in first-seen order. placeholders_data supplies
 * each case as input text, expected output and expected names, and placeholders runs toServerSql
 * once per row and compares both. The rows expect colons inside string literals, quoted
 * identifiers, line comments, nested block comments and dollar-quoted bodies to pass through
 * untouched. A double-colon cast or a lone colon is expected to stay as written.
 */
#include "db/NamedParameters.h"

#include <QTest>

class NamedParametersTest : public QObject {
    Q_OBJECT
private slots:
    void placeholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("two names") << "where a = :pA and b = :pB" << "where a = $1 and b = $2" << QStringList{"pA", "pB"};
        // A second spelling that differs only in case reuses $1, and the name list keeps the first
        // spelling seen.
        QTest::newRow("letter case is one name")
            << "between :pDataIncep and :PDATAINCEP" << "between $1 and $1" << QStringList{"pDataIncep"};
        QTest::newRow("cast") << "select x::varchar(25), :p::int" << "select x::varchar(25), $1::int" << QStringList{"p"};
        QTest::newRow("quoted text") << "select ':notme', 'it''s :no', :yes" << "select ':notme', 'it''s :no', $1" << QStringList{"yes"};
        // In an E'' string the backslash escapes the quote, so the literal runs on past :no up to
        // the next quote.
        QTest::newRow("escaped quote") << "select E'\\' :no', :yes" << "select E'\\' :no', $1" << QStringList{"yes"};
        QTest::newRow("quoted identifier") << "select \":col\" from t where a = :a" << "select \":col\" from t where a = $1" << QStringList{"a"};
        QTest::newRow("line comment") << "select 1 -- and x = :no\nwhere a = :a" << "select 1 -- and x = :no\nwhere a = $1" << QStringList{"a"};
        QTest::newRow("line comment ended by a carriage return")
            << "select 1 as c -- note\r, :p::int as d" << "select 1 as c -- note\r, $1::int as d" << QStringList{"p"};
        QTest::newRow("block comment") << "select /* :no /* :nested */ :no */ :a" << "select /* :no /* :nested */ :no */ $1" << QStringList{"a"};
        QTest::newRow("dollar quote") << "select $q$ :no $q$, $$:no$$, :a" << "select $q$ :no $q$, $$:no$$, $1" << QStringList{"a"};
        QTest::newRow("dollar tag with a digit") << "select $f1$ a:b $f1$" << "select $f1$ a:b $f1$" << QStringList{};
        QTest::newRow("dollar tag with a digit around a quote")
            << "select $f1$ it's :x $f1$ as a, :y as b" << "select $f1$ it's :x $f1$ as a, $1 as b" << QStringList{"y"};
        QTest::newRow("non-ASCII dollar tag") << "select $ță$ :no $ță$, :a" << "select $ță$ :no $ță$, $1" << QStringList{"a"};
        // A dollar straight after identifier characters opens no dollar quote, so :x is still a
        // parameter.
        QTest::newRow("dollar inside an identifier") << "select a$$b$, :x from t" << "select a$$b$, $1 from t" << QStringList{"x"};
        // The E here belongs to the identifier x$E, so the quote opens an ordinary string in which
        // the backslash escapes nothing and the next quote closes it.
        QTest::newRow("identifier ending in E before a quote")
            << "select x$E'\\', :a" << "select x$E'\\', $1" << QStringList{"a"};
        // A colon followed by a digit or a space starts no name, so nothing is rewritten and the
        // list is empty.
        QTest::newRow("lone colon") << "select a[1:2], : x" << "select a[1:2], : x" << QStringList{};
        QTest::newRow("stored comment lines")
            << "where data_doc between :pDataIncep and :pDataSf\n -- and cod_nc_8 = '20011000'\n;"
            << "where data_doc between $1 and $2\n -- and cod_nc_8 = '20011000'\n;" << QStringList{"pDataIncep", "pDataSf"};
    }

    void placeholders()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        // toServerSql returns both the rewritten text and the ordered names, and each must match
        // exactly.
        const ServerSql out = toServerSql(sql);
        QCOMPARE(out.text, expected);
        QCOMPARE(out.names, names);
    }
};

QTEST_GUILESS_MAIN(NamedParametersTest)
#include "test_db_named_parameters.moc"
