#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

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
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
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
