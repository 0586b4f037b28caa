#pragma once
#include <QString>

#include <exception>

// The default error display: every error that escapes a handler ends up here and is
// shown in a stop-icon box captioned with the application title.

// Appends "." when the text's last character sorts after "." (letters, digits, ":", "?",
// anything beyond ASCII); control characters, blanks, "!" to "-" and "." get nothing.
// An empty text stays empty.
QString withFinalFullStop(const QString& text);

// The message an error carries: Exception's message, std::exception's what(), or a
// generic text for anything else.
QString exceptionMessage(std::exception_ptr error);

// Releases the mouse capture and any override cursor, then shows the message
// (with its final full stop) through messagebox::showError.
void showErrorMessage(const QString& message);

// Shows a caught error; call it from a catch block, or pass the error along.
void showException(std::exception_ptr error = std::current_exception());
