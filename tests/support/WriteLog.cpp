/*
 * Logs every row written to a table by means of a trigger. watch creates the shared written_rows
 * table, resets that table's entries and installs a row trigger that calls log_written_row;
 * written reads the logged operations back in the order they happened. Only writes made after
 * watch are counted.
 */
#include "support/WriteLog.h"

#include "support/Sandbox.h"

#include <QRegularExpression>
#include <QTest>

namespace writelog {

void watch(const QString& database, const QString& table)
{
    // Only a name can go into the trigger's statement, which takes no parameters.
    if (!QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(table).hasMatch())
        QTest::qFail(qPrintable("not a plain table name: " + table), __FILE__, __LINE__);
    // The serial column n records the order of the writes, which written() sorts by.
    sandbox::execute(database, QStringLiteral("create table if not exists written_rows (n serial, tbl text, op text)"));
    // Drops entries from an earlier watch of the same table, so counting starts afresh.
    sandbox::execute(database, QStringLiteral("delete from written_rows where tbl = $1"), {table});
    // Definer's rights: the program's account need not write to the log itself.
    sandbox::execute(database, QStringLiteral("create or replace function log_written_row() returns trigger language plpgsql"
                                              " security definer as $$ begin"
                                              " insert into written_rows (tbl, op) values (tg_table_name, tg_op); return null;"
                                              " end $$"));
    // Dropping first lets watch run again on a table without failing on an existing trigger of
    // that name.
    sandbox::execute(database, QStringLiteral("drop trigger if exists log_written_rows on %1").arg(table));
    // A row-level after trigger logs one entry per row, so a statement touching three rows logs
    // three entries; the trigger's return value is not used.
    sandbox::execute(database, QStringLiteral("create trigger log_written_rows after insert or update or delete on %1"
                                              " for each row execute function log_written_row()")
                                   .arg(table));
}

QStringList written(const QString& database, const QString& table)
{
    QStringList ops;
    // Each row holds the single op column, so first() is the operation.
    for (const QStringList& row : sandbox::query(database, QStringLiteral("select op from written_rows where tbl = $1 order by n"), {table}))
        ops << row.first();
    return ops;
}

}  // namespace writelog
