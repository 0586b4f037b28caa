/*
 * Converts a MemTable's fields and rows to and from a JSON document whose top level has exactly
 * the keys fields and rows. Writing builds the document directly. Reading parses the bytes, then
 * rejects any object with a repeated key by comparing a raw count of the keys as written with the
 * keys the parser kept. It then checks, in order, the field list, the top-level keys, the match
 * with the table's fields, the row list and each row. The first problem found is thrown through
 * invalidFile.
 */
#include "storage/MemTableJson.h"

#include "app/Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The writer and the reader share these keys, so both sides always agree on them.
const QString kFields = QStringLiteral("fields");
const QString kRows = QStringLiteral("rows");
const QString kName = QStringLiteral("name");
const QString kSize = QStringLiteral("size");

// Field definitions: each an object with a non-empty name and a positive whole size.
std::optional<QList<MemTable::FieldDef>> readFields(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<MemTable::FieldDef> fields;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject object = item.toObject();
        const QJsonValue name = object.value(kName);
        const QJsonValue size = object.value(kSize);
        // Exactly name and size may appear. The size must be a whole positive number: 2.5 fails
        // because its int conversion differs from its double, and a non-object item becomes an
        // empty object and fails the size check.
        if (object.size() != 2 || !name.isString() || name.toString().isEmpty() || !size.isDouble()
            || size.toDouble() != double(size.toInt()) || size.toInt() <= 0)
            return std::nullopt;
        // Names are compared exactly, case included.
        const bool duplicate = std::any_of(fields.cbegin(), fields.cend(),
                                           [&](const auto& field) { return field.name == name.toString(); });
        if (duplicate)
            return std::nullopt;
        fields.append({name.toString(), size.toInt()});
    }
    return fields;
}

// A row: an object whose keys are field names, each a string that fits its field, or null.
std::optional<MemTable::Row> readRow(const QJsonValue& value, const QList<MemTable::FieldDef>& fields)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // Every field starts without a value.
    MemTable::Row row(fields.size());
    qsizetype known = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QJsonValue cell = object.value(fields[i].name);
        // A field missing from the object stays without a value.
        if (cell.isUndefined())
            continue;
        ++known;
        // Strings longer than the field are refused rather than cut: a field of size 3 takes "abc"
        // but not "abcd". A null leaves the field without a value.
        if (cell.isString() && cell.toString().size() <= fields[i].size)
            row[i] = cell.toString();
        else if (!cell.isNull())
            return std::nullopt;
    }
    // known counts only keys that name a field, so any other key shows up as a difference. With
    // fields a and b, {"a":"x","c":"y"} gives known 1 against size 2.
    if (known != object.size())
        return std::nullopt;
    return row;
}

// The keys of every object as written, counted over text that has parsed as JSON.
qsizetype writtenKeyCount(const QByteArray& json)
{
    // Scans the raw bytes. Each quoted string is skipped to its closing quote, and it counts as a
    // key when the next non-blank byte is a colon. This depends on the text having parsed, so
    // every string is closed.
    qsizetype keys = 0;
    for (qsizetype i = 0; i < json.size(); ++i) {
        if (json[i] != '"')
            continue;
        for (++i; json[i] != '"'; ++i) {
            // The byte after a backslash is skipped, so the escaped quote in "a\"b" does not end
            // the string.
            if (json[i] == '\\')
                ++i;
        }
        qsizetype next = i + 1;
        while (next < json.size() && QByteArrayView(" \t\r\n").contains(json[next]))
            ++next;
        if (next < json.size() && json[next] == ':')
            ++keys;
    }
    return keys;
}

// The keys of every object as parsed, where a repeated key counts once.
qsizetype parsedKeyCount(const QJsonValue& value)
{
    // The parser keeps one entry per key, so {"a":1,"a":2} counts 1 here against 2 written, and
    // memTableFromJson refuses it.
    qsizetype keys = 0;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        keys += object.size();
        for (const QJsonValue& item : object)
            keys += parsedKeyCount(item);
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            keys += parsedKeyCount(item);
    }
    return keys;
}

Exception invalidFile(const QString& fileName, const QString& problem)
{
    return Exception(QStringLiteral("The file \"%1\" is not a valid table file: %2").arg(fileName, problem));
}

}  // namespace

QByteArray memTableToJson(const QList<MemTable::FieldDef>& fields, const QList<MemTable::Row>& rows)
{
    QJsonArray fieldArray;
    for (const auto& field : fields)
        fieldArray.append(QJsonObject{{kName, field.name}, {kSize, field.size}});
    QJsonArray rowArray;
    for (const auto& row : rows) {
        QJsonObject object;
        for (qsizetype i = 0; i < fields.size(); ++i)
            object.insert(fields[i].name, row[i] ? QJsonValue(*row[i]) : QJsonValue(QJsonValue::Null));
        rowArray.append(object);
    }
    return QJsonDocument(QJsonObject{{kFields, fieldArray}, {kRows, rowArray}}).toJson();
}

MemTableContents memTableFromJson(const QByteArray& json, const QString& fileName,
                                  const QList<MemTable::FieldDef>& expectedFields)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The offset is a position in bytes within the given text.
    if (parseError.error != QJsonParseError::NoError)
        throw invalidFile(fileName, QStringLiteral("it is not JSON (%1 at byte %2)")
                                        .arg(parseError.errorString())
                                        .arg(parseError.offset));
    // The parser keeps the last of repeated keys, where another reader may keep the first.
    if (writtenKeyCount(json) != parsedKeyCount(document.isObject() ? QJsonValue(document.object())
                                                                     : QJsonValue(document.array())))
        throw invalidFile(fileName, QStringLiteral("an object in it has a key twice"));
    // A document that is an array gives an empty root object, so readFields finds no list and the
    // check below refuses it.
    const QJsonObject root = document.object();
    const auto fields = readFields(root.value(kFields));
    if (!document.isObject() || !fields)
        throw invalidFile(fileName, QStringLiteral("it holds no valid field list"));
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != kFields && it.key() != kRows)
            throw invalidFile(fileName, QStringLiteral("it holds the unknown key \"%1\"").arg(it.key()));
    }
    // Equality compares order, names (case included) and sizes: a file with company of size 100
    // fails against a table that expects 200. When no fields are expected, the file's fields are
    // taken as they are.
    if (!expectedFields.isEmpty() && *fields != expectedFields)
        throw invalidFile(fileName, QStringLiteral("its fields differ from the table's"));
    if (!root.value(kRows).isArray())
        throw invalidFile(fileName, QStringLiteral("it holds no row list"));

    MemTableContents contents{*fields, {}};
    for (const QJsonValue& item : root.value(kRows).toArray()) {
        // Rows are checked against the file's fields, which by now equal any expected ones.
        const auto row = readRow(item, contents.fields);
        if (!row)
            throw invalidFile(fileName, QStringLiteral("row %1 is not valid").arg(contents.rows.size() + 1));
        contents.rows.append(*row);
    }
    return contents;
}
