/*
 * Tests the guard around handlers bound with bindClick and bindSignal. An exception in a handler
 * is caught and shown as a message with a full stop, the rest of that handler is skipped, and
 * later signals run the handler again. It also checks that handlers receive the signal's arguments
 * or may take none, that a running event loop goes on after an error, and that a binding ends when
 * its context object is deleted.
 */
#include "app/Exception.h"
#include "app/Guard.h"
#include "support/MessageCapture.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

class TestAppGuard : public QObject {
    Q_OBJECT
    std::optional<MessageCapture> shown_;

private slots:
    void init()
    {
        shown_.emplace();
    }
    void cleanup() { shown_.reset(); }

    // A failing click is shown, skips the rest of its handler, and the next click works.
    void failingClickIsShownAndTheButtonWorksOn()
    {
        QPushButton button("Login");
        button.show();
        int started = 0;
        int finished = 0;
        bindClick(&button, [&] {
            ++started;
            // Only the first click throws, so the message count stays at one after the second
            // click.
            if (started == 1)
                throw Exception("Companie inexistenta");
            ++finished;
        });

        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(shown_->messages, QStringList{"Companie inexistenta."});
        QCOMPARE(finished, 0);

        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(started, 2);
        QCOMPARE(finished, 1);
        QCOMPARE(shown_->messages.size(), 1);
    }

    void handlerTakesTheSignalsArguments()
    {
        QLineEdit edit;
        QStringList typed;
        int keystrokes = 0;
        bindSignal(&edit, &QLineEdit::textEdited, &edit, [&](const QString& text) { typed.append(text); });
        // A handler may take fewer arguments than the signal gives.
        bindSignal(&edit, &QLineEdit::textEdited, &edit, [&] { ++keystrokes; });
        QTest::keyClicks(&edit, "ab");
        // textEdited fires once per typed key, carrying the whole text so far.
        QCOMPARE(typed, (QStringList{"a", "ab"}));
        QCOMPARE(keystrokes, 2);
    }

    // An error inside a running event loop never leaves it: the loop takes the next event.
    void eventLoopGoesOnAfterAnError()
    {
        QEventLoop loop;
        QTimer failing;
        failing.setSingleShot(true);
        // A std::runtime_error is shown through its own message, with a full stop added.
        bindSignal(&failing, &QTimer::timeout, this, [] { throw std::runtime_error("lost connection"); });
        QTimer finishing;
        finishing.setSingleShot(true);
        bindSignal(&finishing, &QTimer::timeout, this, [&] { loop.exit(7); });
        failing.start(0);
        // The 20 ms timer fires after the failing one, so reaching loop.exit(7) proves the loop
        // survived the error.
        finishing.start(20);
        QCOMPARE(loop.exec(), 7);
        QCOMPARE(shown_->messages, QStringList{"lost connection."});
    }

    void bindingEndsWithItsContext()
    {
        QPushButton button;
        auto* context = new QObject;
        int runs = 0;
        bindSignal(&button, &QPushButton::clicked, context, [&] { ++runs; });
        // Deleting the context drops the connection, so the later click runs nothing.
        delete context;
        button.click();
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestAppGuard)
#include "test_app_guard.moc"
