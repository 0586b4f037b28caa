#pragma once
#include <QString>

#include <functional>

class QLineEdit;

// Types text into a box as a user would: each character a key press, or for long text and
// letters beyond ASCII an input method's commit.
void typeInto(QLineEdit* box, const QString& text);

// Runs `interaction` once the next modal loop has started (a dialog shown with
// showModal() or exec()), so a test can drive it from inside.
void whenModal(std::function<void()> interaction);
