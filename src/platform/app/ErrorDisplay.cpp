/*
 * Turns errors into the messages the user sees. exceptionMessage rethrows the stored error and
 * picks its text by type. showErrorMessage releases any mouse grab and all override cursors. It
 * then shows the text, ending in a full stop, in a box captioned with the application title.
 */
#include "app/ErrorDisplay.h"

#include "app/ApplicationTitle.h"
#include "app/Exception.h"
#include "app/MessageBox.h"

#include <QApplication>
#include <QWidget>

QString withFinalFullStop(const QString& text)
{
    // The comparison is by code point: "x" or "?" gets a dot, while "!" or ")" does not.
    if (!text.isEmpty() && text.back() > u'.')
        return text + u'.';
    return text;
}

QString exceptionMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void showErrorMessage(const QString& message)
{
    // A box shown while a drag or a busy cursor is in force would not take the mouse.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        // Override cursors stack, so each one is restored in turn until none is left.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    messagebox::showError(applicationTitle(), withFinalFullStop(message));
}

void showException(std::exception_ptr error)
{
    showErrorMessage(exceptionMessage(error));
}
