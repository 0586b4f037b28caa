/*
 * Holds the table's fields, rows, current row and its active and editing flags, and emits changed
 * after each state change so that linked views redraw. Written values are cut to their field size
 * by fitted. Saving turns the contents into JSON and hands them to writeFileSafely. Loading reads
 * the whole file and parses it against the defined fields, then replaces the contents.
 */
#include "storage/MemTable.h"

#include "app/Exception.h"
#include "storage/MemTableJson.h"
#include "storage/SafeFileWriter.h"
#include "storage/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// Cut to size characters without splitting a surrogate pair.
QString fitted(const QString& value, int size)
{
    if (value.size() <= size)
        return value;
    // When the last kept unit is a high surrogate it goes too: a value of four units whose units 2
    // and 3 form a pair, cut to 3, keeps only 2.
    const bool splitsPair = size > 0 && value.at(size - 1).isHighSurrogate();
    return value.left(splitsPair ? size - 1 : size);
}

QByteArray readWholeFile(const QString& path)
{
    if (QFileInfo(path).isDir())
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemErrorText(EISDIR)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll reports a failed read only through error(), not through what it returns.
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

}  // namespace

MemTable::MemTable(QObject* parent) : QObject(parent) {}

void MemTable::addField(const QString& name, int size)
{
    // Each row holds one value per field, so the field list stays fixed while there are rows.
    if (active_)
        throw Exception(QStringLiteral("Cannot define field '%1' of an open table").arg(name));
    fields_.append({name, size});
}

int MemTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        // Names match regardless of case, so value("Company") finds "company".
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int MemTable::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Exception(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

void MemTable::open()
{
    if (active_)
        return;
    active_ = true;
    emit changed();
}

void MemTable::close()
{
    if (!active_)
        return;
    rows_.clear();
    current_ = -1;
    active_ = false;
    editing_ = false;
    emit changed();
}

void MemTable::setCurrentRow(int row)
{
    // The message counts from one: row 5 of a five-row table reports "Row 6 is out of range".
    if (row < 0 || row >= rows_.size())
        throw Exception(QStringLiteral("Row %1 is out of range").arg(row + 1));
    post();
    current_ = row;
    emit changed();
}

void MemTable::setValue(const QString& field, const QString& value)
{
    if (!active_)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed table"));
    const int index = requireField(field);
    // With no current row, a row of empty values is appended and made current, so in an empty
    // table the first write creates row 0.
    if (current_ < 0) {
        rows_.append(Row(fields_.size()));
        current_ = int(rows_.size()) - 1;
    }
    rows_[current_][index] = fitted(value, fields_[index].size);
    editing_ = true;
    emit changed();
}

std::optional<QString> MemTable::value(const QString& field) const
{
    const int index = requireField(field);
    // An unknown field still throws, because requireField runs before the row check.
    if (current_ < 0)
        return std::nullopt;
    return rows_[current_][index];
}

void MemTable::post()
{
    editing_ = false;
}

void MemTable::saveToFile(const QString& path)
{
    post();
    const QByteArray json = memTableToJson(fields_, rows_);
    writeFileSafely(path, [&](QIODevice& device) { device.write(json); });
}

void MemTable::loadFromFile(const QString& path)
{
    // The table is closed first, so a read or parse that throws leaves it closed and empty. The
    // field definitions stay, so they can be passed on as the fields the file must have.
    close();
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const MemTableContents contents = memTableFromJson(readWholeFile(fullPath), fullPath, fields_);
    fields_ = contents.fields;
    rows_ = contents.rows;
    // An empty row list leaves the table open with no current row.
    current_ = rows_.isEmpty() ? -1 : 0;
    active_ = true;
    emit changed();
}
