/*
 * Turns a compact field list into field definitions of one type, added to the query in the order
 * written.
 */
#include "db/FieldList.h"

#include "db/PgQuery.h"

#include <QString>

void addFieldList(PgQuery& query, DataType type, const char* list)
{
    const QStringList entries = QString::fromLatin1(list).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        FieldDef def;
        def.name = parts.value(0);
        def.type = type;
        // Each word after the name other than "R" is read as the size; a word that is not a number
        // sets 0.
        for (const QString& part : parts.mid(1)) {
            if (part == QLatin1String("R"))
                def.required = true;
            else
                def.size = part.toInt();
        }
        // For example, "moneda R" gives a required string field of size 20.
        if (def.size == 0 && (type == DataType::WideString || type == DataType::String))
            def.size = 20;  // the default size of a string field
        query.addField(def);
    }
}
