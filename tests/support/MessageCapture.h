#pragma once
#include "app/MessageBox.h"

#include <QString>
#include <QStringList>

// The program's message boxes recorded in place of shown, from construction until
// destruction, which puts back the handlers that were there before.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages;        // the texts of the error boxes shown, in order
    QStringList captions;        // their captions, one for each text
    QStringList questions;       // confirmations asked; answered with confirmAnswer
    bool confirmAnswer = true;

    void clear();

private:
    messagebox::Handlers previous_;
};
