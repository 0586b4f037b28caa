#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A workbook as another reader (openpyxl) sees it: each cell as "kind:value" (text,
// formula, number, bool, date, time; empty for no value), trailing empty cells dropped,
// and the custom column widths in pixels, converted back as spreadsheet programs do.
struct Workbook {
    QStringList sheets;
    QList<QStringList> rows;
    QMap<QString, int> widths;  // column letter: pixels
};

// Fails the running test when the workbook cannot be read.
Workbook readWorkbook(const QString& path);
