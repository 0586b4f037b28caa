#pragma once
#include "storage/MemTable.h"

#include <QLineEdit>
#include <QPointer>

// A two-way link between an edit box and a field of a MemTable, tracking every keystroke.
// - Table to box: whenever the table changes (open, close, load, another row, a value
//   written), the box shows the field of the current row, or nothing when there is none.
// - Box to table: each change the user makes is written at once into the field of the
//   current row, which puts the table into editing; on a table without rows the first
//   change starts a row. A closed table (a load failed) is first opened empty, so typing
//   is never lost and the next save writes a good file.
// The box keeps text longer than the field; the field holds what fits.
class LinkControlToField : public QObject {
public:
    // The link lives as long as the box.
    LinkControlToField(QLineEdit* control, MemTable* table, const QString& fieldName);

private:
    void showField();
    void writeField(const QString& text);

    QLineEdit* control_;
    QPointer<MemTable> table_;
    QString fieldName_;
    bool writing_ = false;
};
