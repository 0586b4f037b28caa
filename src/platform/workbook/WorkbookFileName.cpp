#include "workbook/WorkbookFileName.h"

namespace {

// Where the extension starts (its "."), or -1 when the name has none.
qsizetype extensionStart(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || fileName.indexOf(u'/', dot) >= 0)
        return -1;
    return dot;
}

constexpr qsizetype kWorksheetNameMax = 31;

// Spreadsheet programs keep a worksheet of this name, in any case, for their own use.
const QString kReservedWorksheetName = QStringLiteral("History");

}  // namespace

QString withFileExtension(const QString& fileName, const QString& extension)
{
    const qsizetype dot = extensionStart(fileName);
    return (dot < 0 ? fileName : fileName.left(dot)) + u'.' + extension;
}

QString worksheetNameFor(const QString& fileName)
{
    QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = extensionStart(name);
    if (dot >= 0)
        name.truncate(dot);
    for (QChar& c : name) {
        if (QStringView(u"*/:?[\\]").contains(c) || c.category() == QChar::Other_Control)
            c = u' ';
    }
    if (name.size() > kWorksheetNameMax) {
        // Never keep half of a surrogate pair: the name must stay valid text.
        name.truncate(name.at(kWorksheetNameMax - 1).isHighSurrogate() ? kWorksheetNameMax - 1 : kWorksheetNameMax);
    }
    qsizetype first = 0;
    qsizetype last = name.size();
    while (first < last && name.at(first) == u'\'')
        ++first;
    while (last > first && name.at(last - 1) == u'\'')
        --last;
    name = name.mid(first, last - first);
    if (name.compare(kReservedWorksheetName, Qt::CaseInsensitive) == 0)
        name += u'_';
    return name;
}
