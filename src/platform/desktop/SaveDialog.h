#pragma once
#include <QString>

#include <functional>
#include <optional>

// The save-file dialog. The caller sets Filter (one bare pattern, e.g. "*.xml") and
// FileName (the full proposed path) before each execute(). The dialog starts at the
// proposed name, adds no extension to a name typed without one and does not ask about an
// existing file. On confirmation FileName holds the chosen name as given.
class SaveDialog {
public:
    QString Filter;
    QString FileName;

    // Shows the dialog modally, owned by the active window; false when cancelled.
    bool execute();
};

// Replaces the dialog (tests answer with a name, or nullopt to cancel); the handler gets
// the filter and the proposed name. An empty handler restores the real dialog.
// Returns the previous handler.
using SaveDialogHandler = std::function<std::optional<QString>(const QString& filter, const QString& fileName)>;
SaveDialogHandler setSaveDialogHandler(SaveDialogHandler handler);
