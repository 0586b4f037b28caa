/*
 * Keeps a hidden time of day next to the edited date, so that a date-time set and then read back
 * keeps its time even though only month and year show.
 */
#include "widgets/MonthPicker.h"

#include <QLocale>

MonthPicker::MonthPicker(QWidget* parent)
    : QDateEdit(QDate::currentDate(), parent), timeOfDay_(QTime::currentTime())
{
    setLocale(QLocale());
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("MMM.yyyy"));
}

TDateTime MonthPicker::dateTimeValue() const
{
    return TDateTime::fromDateTime(QDateTime(date(), timeOfDay_));
}

TDateTime MonthPicker::dateValue() const
{
    return TDateTime::fromDate(date());
}

void MonthPicker::setDateTimeValue(TDateTime value)
{
    setDate(value.date());
    // The day part is dropped here: setDate alone takes the date.
    timeOfDay_ = QTime::fromMSecsSinceStartOfDay(int(value.msecsOfDay()));
}
