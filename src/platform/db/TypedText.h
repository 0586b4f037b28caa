#pragma once
#include "db/DataType.h"
#include "db/DateTime.h"

#include <QString>
#include <QVariant>

#include <optional>

// The one writer and the one reader of values as text, for the grid's cells, its editors,
// its filters and a field's text: what one shows, the other reads back to the same value,
// in every locale.
//
// Written: numbers in the locale's digits and decimal separator without group separators,
// floats to 15 significant digits; dates and date-times in the locale's short formats,
// with a four-digit year where the locale's two digits would not read back (years outside
// 2000 to 2099), an instant as its wall time in the user's zone; Booleans as "True" and "False"; an infinite date or date-time as the
// server's word ("infinity", "-infinity"). An editor's text loses nothing: every digit,
// four-digit years, 24-hour times with seconds and their fraction.
//
// Read: numbers as typedReal and typedInteger read them, dates and times as typedDate and
// typedDateTime read them, Booleans as "true", "yes", "1" and "false", "no", "0" in any
// letter case.
namespace typedtext {

// The significant digits of a float as it is shown.
constexpr int kShownDigits = 15;

QString shown(const QVariant& value);     // empty for null
QString editable(const QVariant& value);  // empty for null

// Typed text as a value of the given storage (QString, qint64, double, bool, QDate, or
// Moment for a date-time or an infinity); an invalid QVariant for blank text of a
// non-text kind; nullopt when the text is no value of that kind.
std::optional<QVariant> read(const QString& text, StorageClass storage);

// The same, or EDatabaseError with a message that says what is wrong and, where the
// locale groups digits with ".", how to type the number meant.
QVariant readOrThrow(const QString& text, StorageClass storage);

// The locale's short date pattern with a four-digit year.
QString fullYearDateFormat();

}  // namespace typedtext
