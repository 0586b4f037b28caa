#pragma once
#include <QString>

// Reads a finished workbook back: true when the file is a zip package whose every member
// unpacks to the size and checksum the package records and holds a whole XML document
// (it ends by closing the element it starts with).
//
// libxlsxwriter builds each member in a temporary file and does not notice when writing
// that file fails, so a full disk can leave members cut short, or empty, in a package
// that is otherwise sound.
bool isWholeWorkbookPackage(const QString& path);
