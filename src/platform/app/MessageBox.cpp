#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace messagebox {
namespace {

Handlers& handlers()
{
    static Handlers current;
    return current;
}

// Plain text always: error messages may hold "<" and must not be read as markup.
QMessageBox::StandardButton runBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                   QMessageBox::StandardButtons buttons)
{
    const QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    const auto answer = QMessageBox::StandardButton(box.exec());
    // Without a window manager nothing gives the activation back, and keys reach no widget.
    if (owner)
        owner->activateWindow();
    return answer;
}

}  // namespace

void showError(const QString& caption, const QString& text)
{
    if (handlers().showError) {
        handlers().showError(caption, text);
        return;
    }
    runBox(QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

bool confirm(const QString& caption, const QString& text)
{
    if (handlers().confirm)
        return handlers().confirm(caption, text);
    return runBox(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Handlers setHandlers(Handlers replacement)
{
    return std::exchange(handlers(), std::move(replacement));
}

}  // namespace messagebox
