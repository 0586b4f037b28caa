#pragma once
#include "db/DateTime.h"

#include <QByteArray>
#include <QVariant>

// The text form in which a value goes to the server as a statement parameter: numbers in
// their shortest exact form, dates and times in ISO form (a Moment to the microsecond, an
// Instant to the microsecond in UTC, an infinity as the server's word), text as UTF-8; a
// null QByteArray for null.
QByteArray serverTextOf(const QVariant& value);

// A time of day, held as a finite Moment on 1899-12-30, as the server writes a time:
// "HH:mm:ss[.ffffff]", the end of the day "24:00:00".
QByteArray timeOfDayText(Moment timeOfDay);
