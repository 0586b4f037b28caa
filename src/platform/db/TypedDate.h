#pragma once
#include "db/DateTime.h"

#include <QDate>
#include <QString>

#include <optional>

// Dates and times as a user types them, in editing and in a filter, and as any locale
// writes them. Dates in the locale's short date, "yyyy-MM-dd" or "d.M.yyyy"; times in the
// locale's short time (12-hour times with its AM/PM words or "AM"/"PM") or 24-hour "H:mm"
// or "H:mm:ss", seconds with a fraction of up to six digits after "." or ","; a date-time
// as the locale's short date-time or as such a date, a space and such a time. The locale's
// own digits or ASCII ones, month names and AM/PM words in any letter case, any run of
// spaces where the locale writes one. A year of one or two digits is 2000 to 2099, in
// every locale. Years before 1 are refused, since the server writes them with " BC",
// which no typed text says. The values are wall values, of no time zone.

// Why a typed date was refused, where more can be said than that it is none.
enum class DateRefusal { None, BeforeYearOne };

std::optional<QDate> typedDate(const QString& text, DateRefusal* why = nullptr);

// A date-time, a date alone (its midnight), a time alone (on 1899-12-30, where times of
// day lie), or the server's word for an infinity.
std::optional<Moment> typedDateTime(const QString& text, DateRefusal* why = nullptr);
