/*
 * Installs two message-box handlers that append to the public lists instead of showing anything;
 * the destructor reinstalls whatever setHandlers returned.
 */
#include "support/MessageCapture.h"

MessageCapture::MessageCapture()
{
    // Errors record caption and text together, so the two lists stay parallel. Questions record
    // only their text and return confirmAnswer as it is when asked.
    previous_ = messagebox::setHandlers({[this](const QString& caption, const QString& text) {
                                             captions << caption;
                                             messages << text;
                                         },
                                         [this](const QString&, const QString& text) {
                                             questions << text;
                                             return confirmAnswer;
                                         }});
}

MessageCapture::~MessageCapture()
{
    messagebox::setHandlers(previous_);
}

void MessageCapture::clear()
{
    // Empties the three lists but leaves confirmAnswer as it is.
    messages.clear();
    captions.clear();
    questions.clear();
}
