/*
 * Shows a save dialog, or calls a replaceable handler in its place; both answer with a chosen
 * name, or nullopt for a cancel. The handler is one function-local static shared by every
 * SaveDialog. A replacement set through setSaveDialogHandler therefore applies to each later
 * execute() until it is swapped back.
 */
#include "desktop/SaveDialog.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

namespace {

SaveDialogHandler& handler()
{
    static SaveDialogHandler current;
    return current;
}

std::optional<QString> runFileDialog(const QString& filter, const QString& fileName)
{
    QFileDialog dialog(QApplication::activeWindow(), QString(), fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // An accepted dialog with no selected file counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

bool SaveDialog::execute()
{
    const std::optional<QString> chosen = handler() ? handler()(Filter, FileName) : runFileDialog(Filter, FileName);
    if (!chosen)
        return false;
    // FileName is overwritten only on confirmation; a cancel leaves the proposed name in place.
    FileName = *chosen;
    return true;
}

SaveDialogHandler setSaveDialogHandler(SaveDialogHandler replacement)
{
    return std::exchange(handler(), std::move(replacement));
}
