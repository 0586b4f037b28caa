/*
 * Tests the form and dialog base classes. It covers when show and close handlers run, how a
 * failing handler's error is shown and what it leaves open, how closing the main form ends the
 * run, and which result a modal dialog returns. Counts binds counting handlers that can be told to
 * throw, SignIn stands in for a sign-in dialog, and whenModal queues an action for when the modal
 * loop is running. A fresh MessageCapture records the messages of each test.
 */
#include "app/Dialog.h"
#include "app/Exception.h"
#include "app/Form.h"
#include "app/Guard.h"
#include "support/MessageCapture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// Counts its handlers' runs; a handler can be told to fail.
struct Counts {
    int shows = 0;
    int closes = 0;
    bool failShow = false;
    bool failClose = false;

    // The handlers capture this and count into this object. The thrown Exception is expected to be
    // caught by the form and shown with a final full stop.
    void bind(FormHandlers& form)
    {
        form.OnShow = [this] {
            ++shows;
            if (failShow)
                throw Exception("Cannot open file");
        };
        form.OnClose = [this] {
            ++closes;
            if (failClose)
                throw Exception("Cannot close");
        };
    }
};

// A sign-in-like dialog: a box and a default button whose handler sets the OK result.
struct SignIn : Dialog {
    // Both widgets are children of the dialog, which deletes them with itself.
    QLineEdit* edit = new QLineEdit(this);
    QPushButton* button = new QPushButton("Login", this);
    bool failLogin = false;

    SignIn()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(button);
        // As the default button it is pressed by Enter in the box, which the "enter" row of
        // modalResults relies on.
        button->setDefault(true);
        // When the handler throws, the modal result is not set, so the dialog stays open and only
        // the message is shown.
        bindClick(button, [this] {
            if (failLogin)
                throw Exception("User, Password eronate");
            setModalResult(kModalOk);
        });
    }
};

// Runs the action once the modal loop is running.
void whenModal(Dialog& dialog, std::function<void()> action)
{
    // A zero-delay timer fires only once an event loop runs, here the one showModal starts. The
    // dialog is the context, so the call is dropped if the dialog goes first.
    QTimer::singleShot(0, &dialog, [&dialog, action = std::move(action)] {
        QVERIFY(dialog.isVisible());
        action();
    });
}

}  // namespace

class TestAppForms : public QObject {
    Q_OBJECT
    std::optional<MessageCapture> shown_;

private slots:
    void init()
    {
        shown_.emplace();
    }
    void cleanup() { shown_.reset(); }

    void showHandlerRunsOnlyWhenAHiddenFormBecomesVisible()
    {
        Form form;
        Counts counts;
        counts.bind(form);

        form.show();
        QVERIFY(form.isVisible());
        QCOMPARE(counts.shows, 1);

        form.show();  // already visible: only brought to the front
        form.raise();
        QCOMPARE(counts.shows, 1);

        // Minimizing and then restoring does not count as a new showing.
        form.setWindowState(Qt::WindowMinimized);
        form.setWindowState(Qt::WindowNoState);
        QCOMPARE(counts.shows, 1);

        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(counts.closes, 1);

        // Only a show that follows a close runs the show handler again.
        form.show();
        QCOMPARE(counts.shows, 2);
    }

    void closedFormKeepsItsState()
    {
        // Closing hides the form rather than deleting it, so its widgets keep their contents.
        Form form;
        auto* edit = new QLineEdit(&form);
        form.show();
        edit->setText("kept");
        form.close();
        form.show();
        QCOMPARE(edit->text(), QStringLiteral("kept"));
    }

    void failingShowHandlerStillShowsTheForm()
    {
        Form form;
        Counts counts;
        counts.failShow = true;
        counts.bind(form);
        form.show();
        QVERIFY(form.isVisible());
        // The handler's error is shown with a full stop added, and the form is still shown.
        QCOMPARE(shown_->messages, QStringList{"Cannot open file."});
    }

    void failingCloseHandlerKeepsTheFormOpen()
    {
        Form form;
        Counts counts;
        counts.failClose = true;
        counts.bind(form);
        form.show();
        // close() returns false when the close handler fails, and the form stays visible.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(shown_->messages, QStringList{"Cannot close."});
    }

    // Closing the main form ends the run at once; other open forms are not closed first.
    void closingTheMainFormEndsTheRun()
    {
        Form main;
        main.setMainForm(true);
        // A Form with a parent is still a top-level window, as the check below requires.
        Form other(&main);
        Counts mainCounts;
        Counts otherCounts;
        mainCounts.bind(main);
        otherCounts.bind(other);
        main.show();
        other.show();
        QVERIFY(other.isWindow());

        // Closing from inside the event loop makes exec() return. A result of 0 shows the run
        // ended through the close, not through the 5-second fallback, which exits with 99.
        QTimer::singleShot(0, &main, &QWidget::close);
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(mainCounts.closes, 1);
        // The other form gets no close call and is still visible after exec returns.
        QCOMPARE(otherCounts.closes, 0);
        QVERIFY(other.isVisible());
    }

    void closingAnotherFormDoesNotEndTheRun()
    {
        Form main;
        main.setMainForm(true);
        Form other(&main);
        main.show();
        other.show();
        QTimer::singleShot(0, &other, &QWidget::close);
        // With only the other form closed, the loop keeps running until this 50 ms timer exits it
        // with 5.
        QTimer::singleShot(50, [] { QCoreApplication::exit(5); });
        QCOMPARE(QApplication::exec(), 5);
        QVERIFY(main.isVisible());
        QVERIFY(!other.isVisible());
    }

    void modalResults_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Login clicked") << "click" << int(Dialog::kModalOk);
        QTest::newRow("Enter in the box") << "enter" << int(Dialog::kModalOk);
        // Closing with the close box gives the cancel result.
        QTest::newRow("close box") << "close" << int(Dialog::kModalCancel);
    }
    void modalResults()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        SignIn dialog;
        Counts counts;
        counts.bind(dialog);
        whenModal(dialog, [&] {
            if (how == "click")
                QTest::mouseClick(dialog.button, Qt::LeftButton);
            else if (how == "enter")
                QTest::keyClick(dialog.edit, Qt::Key_Return);
            else
                dialog.close();
        });
        // showModal runs until the action ends the modal loop. Each of the three ways runs the
        // show handler and the close handler exactly once.
        QCOMPARE(dialog.showModal(), result);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(counts.shows, 1);
        QCOMPARE(counts.closes, 1);
    }

    void escapeDoesNotCloseTheDialog()
    {
        SignIn dialog;
        bool openAfterEscape = false;
        whenModal(dialog, [&] {
            dialog.edit->setFocus();
            // Escape is sent both to the box and to the dialog itself, and neither may close it.
            QTest::keyClick(dialog.edit, Qt::Key_Escape);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            openAfterEscape = dialog.isVisible();
            // Closing ends the modal loop, so showModal returns cancel.
            dialog.close();
        });
        QCOMPARE(dialog.showModal(), int(Dialog::kModalCancel));
        QVERIFY(openAfterEscape);
    }

    // An error in a handler leaves the dialog open, and the next click works as before.
    void errorLeavesTheDialogOpen()
    {
        SignIn dialog;
        dialog.failLogin = true;
        bool openAfterError = false;
        whenModal(dialog, [&] {
            QTest::mouseClick(dialog.button, Qt::LeftButton);
            // The failed click has already returned here; the dialog must still be open before the
            // second click succeeds.
            openAfterError = dialog.isVisible();
            dialog.failLogin = false;
            QTest::mouseClick(dialog.button, Qt::LeftButton);
        });
        QCOMPARE(dialog.showModal(), int(Dialog::kModalOk));
        QVERIFY(openAfterError);
        // Only the first, failing click shows a message.
        QCOMPARE(shown_->messages, QStringList{"User, Password eronate."});
    }

    void showHandlerRunsAtEveryModalShowing()
    {
        SignIn dialog;
        Counts counts;
        counts.bind(dialog);
        // The same dialog shown twice runs its show handler again at each showing.
        for (int showing = 1; showing <= 2; ++showing) {
            whenModal(dialog, [&] { dialog.close(); });
            QCOMPARE(dialog.showModal(), int(Dialog::kModalCancel));
            QCOMPARE(counts.shows, showing);
        }
    }

    void failingCloseHandlerKeepsTheDialogOpen()
    {
        SignIn dialog;
        Counts counts;
        counts.failClose = true;
        counts.bind(dialog);
        bool openAfterClose = false;
        whenModal(dialog, [&] {
            // The first close fails in its handler and leaves the dialog open. The second close
            // succeeds and ends the loop with cancel.
            dialog.close();
            openAfterClose = dialog.isVisible();
            counts.failClose = false;
            dialog.close();
        });
        QCOMPARE(dialog.showModal(), int(Dialog::kModalCancel));
        QVERIFY(openAfterClose);
        QCOMPARE(shown_->messages, QStringList{"Cannot close."});
    }
};

QTEST_MAIN(TestAppForms)
#include "test_app_forms.moc"
