#include "support/WorkbookReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Reads a workbook with openpyxl, a reader of its own: each cell as "kind:value"
// (text, formula, number, bool, date, time; empty for no value), and the custom column
// widths converted back to pixels the way spreadsheet programs do. Texts are unescaped
// ("_x0007_") as spreadsheet programs do, which openpyxl leaves to its callers.
const char* const kReader = R"(
import datetime, json, re, sys
import openpyxl
def unescape(text): return re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
def cell(c):
    v = c.value
    if v is None: return ""
    if c.data_type == "f": return "formula:" + str(v)
    if isinstance(v, bool): return "bool:" + str(v).lower()
    if isinstance(v, (int, float)): return "number:" + repr(v)
    if isinstance(v, datetime.datetime): return "date:" + v.isoformat()
    if isinstance(v, datetime.time): return "time:" + v.isoformat()
    return "text:" + unescape(v)
widths = {k: int((256 * d.width + 18) / 256 * 7) for k, d in sheet.column_dimensions.items() if d.customWidth}
print(json.dumps({"sheets": book.sheetnames,
                  "rows": [[cell(c) for c in row] for row in sheet.iter_rows()],
                  "widths": widths}))
)";

}  // namespace

Workbook readWorkbook(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    Workbook book;
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        QTest::qFail(qPrintable("the reader cannot read " + path + ": " + python.readAllStandardError()), __FILE__, __LINE__);
        return book;
    }
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const QJsonValue& sheet : json["sheets"].toArray())
        book.sheets << sheet.toString();
    for (const QJsonValue& row : json["rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        // Trailing empty cells are the reader's padding, not the workbook's.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        book.rows << cells;
    }
    const QJsonObject widths = json["widths"].toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        book.widths[it.key()] = it.value().toInt();
    return book;
}
