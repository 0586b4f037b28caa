#pragma once
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// An in-memory table of string fields, saved to and loaded from a JSON file.
//
// The fields are defined by name and size (in characters) while the table is closed; a
// value written into a field is cut to its size. A closed table has no rows; open() gives
// an empty table (an open one stays as it is) and close() drops the rows.
//
// Writing a value puts the table into editing; on a table without rows it first starts a
// new row, which becomes the current one. post() ends the editing; values are kept in
// the rows as they are written.
class MemTable : public QObject {
    Q_OBJECT
public:
    struct FieldDef {
        QString name;
        int size = 0;
        friend bool operator==(const FieldDef&, const FieldDef&) = default;
    };
    // One value per field; nullopt is a field without a value.
    using Row = QList<std::optional<QString>>;

    explicit MemTable(QObject* parent = nullptr);

    void addField(const QString& name, int size);
    const QList<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;  // -1 when there is no such field

    void open();
    void close();
    bool active() const { return active_; }

    qsizetype rowCount() const { return rows_.size(); }
    int currentRow() const { return current_; }  // -1 when there is no row
    void setCurrentRow(int row);                 // posts a pending edit first

    bool editing() const { return editing_; }
    void setValue(const QString& field, const QString& value);
    std::optional<QString> value(const QString& field) const;  // of the current row
    void post();

    // Posts a pending edit, then writes the field definitions and all rows (none when the
    // table is closed) as JSON, replacing the file only once it is complete.
    void saveToFile(const QString& path);
    // Replaces the rows, and the fields when the table has none defined, by the file's, and
    // leaves the table open on its first row. A file that cannot be read, or is not a table
    // with this table's fields, raises an Exception and leaves the table closed and empty.
    void loadFromFile(const QString& path);

signals:
    // Opened, closed, loaded, moved to another row, or a value was written.
    void changed();

private:
    int requireField(const QString& name) const;

    QList<FieldDef> fields_;
    QList<Row> rows_;
    int current_ = -1;
    bool active_ = false;
    bool editing_ = false;
};
