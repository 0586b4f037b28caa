/*
 * Tests how errors are shown. showErrorMessage adds a full stop unless the text ends in certain
 * characters, showException turns each kind of exception into one message, and showing releases a
 * mouse grab and any override cursors first. Each test gets a fresh MessageCapture in init,
 * dropped in cleanup, which records each message and its caption instead of showing a box.
 */
#include "app/ErrorDisplay.h"
#include "app/Exception.h"
#include "app/MessageBox.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <optional>
#include <stdexcept>

// Lets std::exception_ptr be a column type of the data-driven rows below.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestAppErrorDisplay : public QObject {
    Q_OBJECT
    std::optional<MessageCapture> shown_;

private slots:
    void init()
    {
        // A fresh capture per test keeps one test's messages out of the next test's checks.
        shown_.emplace();
    }
    void cleanup() { shown_.reset(); }

    // The rows fix which last characters get a full stop. A letter, a digit, ?, :, ;, / or a
    // non-ASCII letter gets one. Nothing is added after a full stop, parentheses, !, quotes, #, $,
    // %, &, *, +, a comma, a hyphen or white space, and nothing is added to an empty message.
    void finalFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Companie inexistenta" << "Companie inexistenta.";
        QTest::newRow("digit") << "Error 42" << "Error 42.";
        QTest::newRow("question mark") << "Why?" << "Why?.";
        QTest::newRow("colon") << "Reason:" << "Reason:.";
        QTest::newRow("semicolon") << "a;" << "a;.";
        QTest::newRow("slash") << "/tmp/" << "/tmp/.";
        QTest::newRow("beyond ASCII") << "Aplicatia nu este disponibilă" << "Aplicatia nu este disponibilă.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("closing parenthesis") << "(see log)" << "(see log)";
        QTest::newRow("opening parenthesis") << "see (" << "see (";
        QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
        QTest::newRow("quotation mark") << "file \"x\"" << "file \"x\"";
        QTest::newRow("number sign") << "#" << "#";
        QTest::newRow("dollar") << "$" << "$";
        QTest::newRow("percent") << "100%" << "100%";
        QTest::newRow("ampersand") << "a &" << "a &";
        QTest::newRow("apostrophe") << "Field 'x'" << "Field 'x'";
        QTest::newRow("asterisk") << "*" << "*";
        QTest::newRow("plus") << "1+" << "1+";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("hyphen") << "a-" << "a-";
        QTest::newRow("space") << "trailing " << "trailing ";
        QTest::newRow("line break") << "line\n" << "line\n";
        QTest::newRow("tab") << "a\t" << "a\t";
        QTest::newRow("empty") << "" << "";
    }
    void finalFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        showErrorMessage(message);
        QCOMPARE(shown_->messages.size(), 1);
        QCOMPARE(shown_->messages[0], shown);
        // The caption is expected to be the test program's own name.
        QCOMPARE(shown_->captions[0], QStringLiteral("test_app_error_display"));
    }

    void everyKindOfError_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Exception") << std::make_exception_ptr(Exception("Companie inexistenta")) << "Companie inexistenta.";
        QTest::newRow("database error")
            << std::make_exception_ptr(EDatabaseError("dsEmitent: Field 'x' not found")) << "dsEmitent: Field 'x' not found.";
        QTest::newRow("standard library") << std::make_exception_ptr(std::runtime_error("disk full")) << "disk full.";
        // An int, which is not an exception class at all, is shown with a fixed text.
        QTest::newRow("anything else") << std::make_exception_ptr(42) << "Unknown error.";
    }
    void everyKindOfError()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, shown);
        showException(error);
        QCOMPARE(shown_->messages.size(), 1);
        QCOMPARE(shown_->messages[0], shown);
    }

    void releasesMouseAndCursorBeforeTheBox()
    {
        QWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.grabMouse();
        // Two override cursors are stacked, and both must be gone for overrideCursor() to be null
        // when the box shows.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        QCOMPARE(QWidget::mouseGrabber(), &widget);

        bool freeWhenShown = false;
        // This handler runs in place of the box and records whether the grab and every override
        // cursor were already released at that moment.
        messagebox::setHandlers({[&](const QString&, const QString&) {
                                     freeWhenShown = !QWidget::mouseGrabber() && !QApplication::overrideCursor();
                                 },
                                 {}});
        showErrorMessage("Server closed the connection");
        QVERIFY(freeWhenShown);
    }
};

QTEST_MAIN(TestAppErrorDisplay)
#include "test_app_error_display.moc"
