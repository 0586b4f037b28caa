#pragma once
#include <QString>

// Once the sign-in form is shown modally: replaces the text of each box given (a null
// QString leaves the box as it is), presses Enter in the password box, and closes the
// form with its close box when it stayed open.
void whenSignInShows(const QString& company, const QString& user, const QString& password);
