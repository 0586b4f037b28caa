/*
 * Builds a dialog with one filter editor per controller column, filled from the controller's
 * current filter texts, and on OK hands every editor's text back to the controller in a single
 * setFilterTexts call. Boolean columns get a combo box whose items carry the filter text as item
 * data. Other columns get a line edit whose placeholder and tooltip come from GridFilterCondition
 * for the column's storage class. editors_ is indexed by column, and editorText, editor and accept
 * all rely on that order. Clear all only resets the editors; nothing reaches the controller until
 * the dialog is accepted.
 */
#include "grid/GridFilterDialog.h"

#include "db/TypedText.h"
#include "grid/GridFilterCondition.h"
#include "grid/GridViewController.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

GridFilterDialog::GridFilterDialog(GridViewController* controller, QWidget* parent, int column) : QDialog(parent), controller_(controller)
{
    setObjectName(QStringLiteral("gridFilterDialog"));
    setWindowTitle(QStringLiteral("Filter"));
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    for (int c = 0; c < controller_->columnCount(); ++c) {
        const StorageClass storage = controller_->columnStorage(c);
        const QString text = controller_->filterText(c);
        QWidget* editor = nullptr;
        if (storage == StorageClass::Boolean) {
            auto* combo = new QComboBox;
            for (const GridFilterCondition::Choice& choice : GridFilterCondition::booleanChoices())
                combo->addItem(choice.label, choice.text);
            // A current text that matches none of the boolean choices is added as its own item, so
            // the findData below finds it and OK returns the text unchanged.
            if (combo->findData(text) < 0)
                combo->addItem(text, text);  // set elsewhere in other words: kept as written
            combo->setCurrentIndex(combo->findData(text));
            editor = combo;
        } else {
            auto* line = new QLineEdit(text);
            line->setPlaceholderText(GridFilterCondition::placeholder(storage));
            line->setToolTip(GridFilterCondition::hint(storage));
            editor = line;
        }
        // The name is "filter_" followed by the column's field name, the same scheme GridHeader
        // uses for its filter row editors.
        editor->setObjectName(QStringLiteral("filter_") + controller_->column(c).fieldName);
        form->addRow(controller_->headerText(c), editor);
        editors_.push_back(editor);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear all"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("clearAll"));
    connect(clear, &QPushButton::clicked, this, &GridFilterDialog::clearEditors);
    connect(buttons, &QDialogButtonBox::accepted, this, &GridFilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GridFilterDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    // The height grows 30 px per column from a base of 120, capped at 600. For example, 5 columns
    // give 270, and 20 columns give 720, which is cut to 600.
    resize(420, std::min(120 + 30 * controller_->columnCount(), 600));
    // The default column of -1, like any index outside the editors, leaves the focus where Qt puts
    // it.
    if (column >= 0 && column < int(editors_.size())) {
        QWidget* editor = editors_[std::size_t(column)];
        editor->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        scroll->ensureWidgetVisible(editor);
    }
}

QString GridFilterDialog::editorText(int column) const
{
    QWidget* editor = editors_[std::size_t(column)];
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentData().toString();
    // Every editor that is not a combo box was built as a QLineEdit, so this cast depends on the
    // constructor creating only those two kinds.
    return static_cast<QLineEdit*>(editor)->text();
}

void GridFilterDialog::clearEditors()
{
    for (QWidget* editor : editors_) {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(0);
        else
            static_cast<QLineEdit*>(editor)->clear();
    }
}

void GridFilterDialog::accept()
{
    QStringList texts;
    // The texts are collected in column order, one per column, so the controller receives the
    // whole set before the dialog closes.
    for (int c = 0; c < controller_->columnCount(); ++c)
        texts << editorText(c);
    controller_->setFilterTexts(texts);
    QDialog::accept();
}
