/*
 * Drives the message box helpers against real modal QMessageBox windows. Each test first schedules
 * an action with whenBoxRuns and then calls showError or confirm, so the action runs inside the
 * event loop that the blocking call starts. The action checks the box and clicks a button to end
 * it. A second timer closes any modal widget still open after two seconds, so a failed check
 * cannot block the run. The last test swaps in handler functions through setHandlers and then
 * restores the previous pair, so no box is opened at all.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Acts on the message box once it runs modally; whatever is left open is closed later.
void whenBoxRuns(std::function<void(QMessageBox&)> action)
{
    // The zero-delay timer fires only once an event loop runs, which here is the modal loop of the
    // box opened after whenBoxRuns returns; for that reason the scheduling must come before the
    // call that shows the box.
    QTimer::singleShot(0, [action = std::move(action)] {
        // If the action fails or clicks nothing, the box would block forever, so after 2000 ms
        // whatever modal widget is active is closed.
        QTimer::singleShot(2000, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // QVERIFY inside a lambda returns only from the lambda: a missing box records a failure,
        // and nothing here closes a box.
        QVERIFY(box);
        action(*box);
    });
}
}  // namespace

// The real boxes, answered through their buttons.
class TestAppMessageBox : public QObject {
    Q_OBJECT

private slots:
    void errorBoxHasTheStopIconAndOneOk()
    {
        // The owner is made the active window before the box opens; the box's parent is compared
        // with it below, so showError must take the active window as the parent.
        QWidget owner;
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        whenBoxRuns([&](QMessageBox& box) {
            QCOMPARE(box.windowTitle(), QStringLiteral("Balvisto"));
            QCOMPARE(box.text(), QStringLiteral("Field <b>x</b> not found."));
            // Plain text format means the <b> tags in the message reach the user as written, not
            // as bold markup.
            QCOMPARE(box.textFormat(), Qt::PlainText);
            QCOMPARE(box.icon(), QMessageBox::Critical);
            QCOMPARE(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box.parentWidget(), &owner);
            box.button(QMessageBox::Ok)->click();
        });
        messagebox::showError("Balvisto", "Field <b>x</b> not found.");
    }

    // Without a window manager nothing gives the window back its activation, and keys
    // typed then reach no widget.
    void theWindowThatWasActiveIsActiveAgainAfterTheBox()
    {
        QWidget owner;
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        whenBoxRuns([](QMessageBox& box) {
            // Waiting until the box itself is active makes sure the owner really lost activation,
            // so the check after showError returns proves that activation came back.
            QVERIFY(QTest::qWaitForWindowActive(&box));
            box.button(QMessageBox::Ok)->click();
        });
        messagebox::showError("Balvisto", "'abc' is not a valid floating point value.");
        QVERIFY(QTest::qWaitForWindowActive(&owner));
    }

    void questionAnswers_data()
    {
        // Each row pairs the button to click with the value confirm must return.
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << QMessageBox::Yes << true;
        QTest::newRow("no") << QMessageBox::No << false;
    }
    void questionAnswers()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, yes);
        whenBoxRuns([&](QMessageBox& box) {
            QCOMPARE(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // button(answer) is non-null because the box holds both Yes and No, as checked just
            // above.
            box.button(answer)->click();
        });
        QCOMPARE(messagebox::confirm("Balvisto", "Delete 3 records?"), yes);
    }

    void handlersReplaceTheBoxes()
    {
        QString seen;
        // Both handlers are replaced: the first records caption and text instead of opening an
        // error box, the second answers every confirmation with true, so no modal loop runs and no
        // timer is needed.
        const auto previous = messagebox::setHandlers(
            {[&](const QString& caption, const QString& text) { seen = caption + ": " + text; }, [](auto&&...) { return true; }});
        messagebox::showError("Balvisto", "Companie inexistenta.");
        QVERIFY(messagebox::confirm("Balvisto", "Delete?"));
        // Restoring before the comparison keeps later tests on the real boxes even when the
        // comparison fails and returns.
        messagebox::setHandlers(previous);
        QCOMPARE(seen, QStringLiteral("Balvisto: Companie inexistenta."));
    }
};

QTEST_MAIN(TestAppMessageBox)
#include "test_app_message_box.moc"
