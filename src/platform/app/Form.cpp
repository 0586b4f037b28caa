#include "app/Form.h"

#include <QCloseEvent>
#include <QCoreApplication>

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {}

void Form::show()
{
    setVisible(true);
    raise();
    activateWindow();
}

void Form::setVisible(bool visible)
{
    const bool becomesVisible = visible && !isVisible();
    QWidget::setVisible(visible);
    if (becomesVisible)
        run(OnShow);
}

void Form::closeEvent(QCloseEvent* event)
{
    if (!run(OnClose)) {
        event->ignore();
        return;
    }
    event->accept();
    // exit(), not quit(): quit() would first try to close every other window and so
    // run their close handlers.
    if (mainForm_)
        QCoreApplication::exit(0);
}
