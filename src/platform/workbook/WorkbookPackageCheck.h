#pragma once
#include <QString>

#include <optional>
#include <string>

// One element of one member whose content is counted instead of parsed: the sheet's rows,
// which libxlsxwriter copies whole from its row file, so their byte count is known.
struct CountedElement {
    std::string member;   // "xl/worksheets/sheet1.xml"
    std::string element;  // "sheetData"
};

// Reads a finished workbook back, accepting nothing that `unzip -t` refuses. A sound
// package has the structure libxlsxwriter writes (readZipDirectory), and every member's
// deflate stream ends exactly at its last compressed byte and unpacks to exactly the size
// and checksum the package records; every member is a well-formed XML document (expat),
// except the counted element's content, which is only counted. Returns that count (0 for
// an element written empty), or nothing when the package is not sound or the counted
// element is missing.
//
// libxlsxwriter builds each member in a temporary file and does not notice when writing
// that file fails: a full disk can leave a hole anywhere in a member of a package whose
// sizes and checksums describe the text with the hole.
std::optional<quint64> countedWorkbookContent(const QString& path, const CountedElement& counted);

// True when countedWorkbookContent finds the package sound and counts `bytes`.
bool isWholeWorkbookPackage(const QString& path, const CountedElement& counted, quint64 bytes);
