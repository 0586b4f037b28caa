#pragma once
#include <QString>

#include <optional>

// Numbers as a user types them, in editing and in a filter: the locale's decimal separator
// and "." both stand for the decimal point, and no character is read as a group separator,
// since no grid ever shows one ("1.500" is 1.5 where the locale groups with dots).
std::optional<double> typedReal(const QString& text);
std::optional<qint64> typedInteger(const QString& text);
