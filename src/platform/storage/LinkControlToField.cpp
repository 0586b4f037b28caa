/*
 * Keeps a line edit and one field of a MemTable in step. Each changed signal from the table
 * redraws the box through showField, and each edit the user types goes through writeField into the
 * current row. While a write is under way the writing_ flag is true, so the changed signals that
 * the write itself causes leave the box as the user left it.
 */
#include "storage/LinkControlToField.h"

#include "app/Guard.h"

#include <QScopedValueRollback>

LinkControlToField::LinkControlToField(QLineEdit* control, MemTable* table, const QString& fieldName)
    : QObject(control), control_(control), table_(table), fieldName_(fieldName)
{
    connect(table, &MemTable::changed, this, &LinkControlToField::showField);
    bindSignal(control, &QLineEdit::textEdited, this, [this](const QString& text) { writeField(text); });
    showField();
}

void LinkControlToField::showField()
{
    // The box the user is typing in already shows what it wrote.
    if (writing_)
        return;
    // value() would throw for an unknown field, so the field is checked before it is read.
    const bool hasValue = table_->active() && table_->currentRow() >= 0 && table_->fieldIndex(fieldName_) >= 0;
    // A field without a value shows as an empty box.
    const QString text = hasValue ? table_->value(fieldName_).value_or(QString()) : QString();
    if (control_->text() != text)
        control_->setText(text);
}

void LinkControlToField::writeField(const QString& text)
{
    if (!table_)
        return;
    // The flag goes back to false on return, even when open() or setValue throws.
    QScopedValueRollback<bool> writing(writing_, true);
    table_->open();
    table_->setValue(fieldName_, text);
}
