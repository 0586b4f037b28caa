/*
 * Helpers that feed a widget text and defer test code until a modal loop runs, both through Qt's
 * event machinery rather than by setting values directly.
 */
#include "support/DialogDriver.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    // Key presses for short ASCII text; an input method's commit for the rest.
    bool plainKeys = text.size() < 200;
    for (QChar c : text)
        plainKeys = plainKeys && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plainKeys) {
        QTest::keyClicks(box, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

void whenModal(std::function<void()> interaction)
{
    // Re-posts itself on each event-loop turn until a modal widget or window exists, so it keeps
    // polling for as long as the loop runs and no dialog appears.
    QTimer::singleShot(0, qApp, [interaction = std::move(interaction)] {
        if (QApplication::activeModalWidget() || QApplication::modalWindow())
            interaction();
        else
            whenModal(interaction);
    });
}
