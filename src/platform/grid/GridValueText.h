#pragma once
#include "db/DataType.h"
#include "db/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// How the grid writes values for the eye and reads what a user types: floats in the
// locale's general number format with up to 15 significant digits, dates in the locale's
// short date, date-times in its short date and time, an infinite date or date-time in the
// server's word ("infinity", "-infinity"). Editors get forms that lose nothing (every digit,
// four-digit years, seconds to the microsecond).
namespace gridtext {

// The significant digits of a float as the grid shows it.
constexpr int kShownDigits = 15;

QString display(const QVariant& value);     // empty for null
QString forEditing(const QVariant& value);  // empty for null

std::optional<QDate> parseDate(const QString& text);
std::optional<Moment> parseMoment(const QString& text);       // the infinities' words too
std::optional<QDateTime> parseDateTime(const QString& text);  // a finite moment, to the millisecond

// Typed text for a field of the given storage; an invalid QVariant for blank input (null)
// of a non-text kind; nullopt when the text is no value of that kind.
std::optional<QVariant> parseValue(const QString& text, StorageClass storage);

// The locale's short date pattern with a four-digit year.
QString fullYearDateFormat();

}  // namespace gridtext
