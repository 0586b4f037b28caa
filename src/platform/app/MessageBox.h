#pragma once
#include <QString>

#include <functional>

// The program's message boxes. Tests replace them through the handlers below; by default
// they are real modal boxes owned by the active window.
namespace messagebox {

// A stop-icon box with one OK button.
void showError(const QString& caption, const QString& text);

// A question with Yes and No; true for Yes.
bool confirm(const QString& caption, const QString& text);

struct Handlers {
    std::function<void(const QString& caption, const QString& text)> showError;
    std::function<bool(const QString& caption, const QString& text)> confirm;
};
// Replaces the handlers (an empty member keeps the real box); returns the previous ones.
Handlers setHandlers(Handlers handlers);

}  // namespace messagebox
