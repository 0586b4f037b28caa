#pragma once
#include <QString>

#include <optional>

// Numbers as a user types them, in editing and in a filter, and as any locale writes
// them: its digits, signs (direction marks and U+2212 included) and exponent ("E",
// "×10^"); the locale's decimal separator and "." both stand for the decimal point, and no
// character is read as a group separator, since no grid ever shows one ("1.500" is 1.5
// where the locale groups with dots). Only finite numbers: "inf" and "nan" are no number.
// A real beyond the largest double that is the largest double rounded to the digits
// typed reads as the largest double, so that every double reads back from what it shows.
std::optional<double> typedReal(const QString& text);
std::optional<qint64> typedInteger(const QString& text);
