#pragma once
#include <QString>

// The name a file gets for a given extension (without the dot): the name's own
// extension, from its last "." when no "/" follows it, is replaced; a name without one
// gets the extension appended. "Raport" and "Raport.csv" both become "Raport.xlsx".
QString withFileExtension(const QString& fileName, const QString& extension);

// The worksheet named after a workbook file: the file's name without folder and
// extension, each of * / : ? [ \ ] and each control character turned into a blank, cut to
// 31 characters, with apostrophes at its start and end dropped; "History", which
// spreadsheet programs reserve (in any case), gets a "_" appended. May be empty.
QString worksheetNameFor(const QString& fileName);
