#pragma once
#include <QString>
#include <QStringList>

// SQL with ":name" parameters turned into "$n" placeholders for the server. Names match
// without regard to letter case, so ":pDataIncep" and ":PDATAINCEP" are one parameter.
// Casts ("::"), quoted text, quoted identifiers, dollar-quoted text and comments hold
// no parameters.
struct ServerSql {
    QString text;        // the SQL with $1..$n in place of the names
    QStringList names;   // the name behind $1, $2, ... as first written
};

ServerSql toServerSql(const QString& sql);
