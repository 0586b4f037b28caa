#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// Numbers as a user types them, in editing and in a filter, and as any locale writes
// them: its digits, signs (direction marks and U+2212 included) and exponent ("E",
// "×10^"). The locale's decimal separator stands for the decimal point, and so does "."
// unless the locale groups digits with it: there "1.500" means one thousand five hundred
// to its users, so a "." is refused rather than misread by a factor of 1,000. No character
// is read as a group separator, since no grid shows one. Only finite numbers: "inf" and
// "nan" are no number. A real beyond the largest double that is the largest double
// rounded to the digits typed reads as the largest double, so that every double reads
// back from what it shows.
std::optional<double> typedReal(const QString& text);
std::optional<qint64> typedInteger(const QString& text);

// Where the locale groups digits with ".", the texts a typed "." may have meant: without
// the points, and with the locale's decimal separator for them. Empty elsewhere.
QStringList pointReadings(const QString& text);

// The text without direction marks, every decimal digit written as an ASCII one.
QString withAsciiDigits(const QString& text);
