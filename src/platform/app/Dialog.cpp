/*
 * Runs a QDialog modally and routes its showing and closing through the form handlers. showModal
 * marks the modal run. A non-zero result, or the close box with kModalCancel, ends that run only
 * after OnClose succeeds. OnShow runs each time the window goes from hidden to visible.
 */
#include "app/Dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

Dialog::Dialog(QWidget* parent) : QDialog(parent) {}

int Dialog::showModal()
{
    inModalRun_ = true;
    const int result = exec();
    inModalRun_ = false;
    return result;
}

void Dialog::setModalResult(int result)
{
    // Zero is ignored, and so is a call outside showModal or while the window is hidden; the run
    // goes on.
    if (result != 0 && inModalRun_ && isVisible())
        endModalRun(result);
}

bool Dialog::endModalRun(int result)
{
    if (!run(OnClose))
        return false;
    done(result);
    return true;
}

void Dialog::setVisible(bool visible)
{
    const bool becomesVisible = visible && !isVisible();
    QDialog::setVisible(visible);
    if (becomesVisible)
        run(OnShow);
}

void Dialog::closeEvent(QCloseEvent* event)
{
    const bool closed = inModalRun_ ? endModalRun(kModalCancel) : run(OnClose);
    event->setAccepted(closed);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    // No cancel button: Escape must not end the run.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
