#pragma once
#include "db/DateTime.h"

#include <QDateEdit>
#include <QTime>

// A month picker: shows month and year ("MMM.yyyy", the abbreviated month name of the
// locale in force when it is built) and drops a calendar down. Like a date-time picker it
// also holds a day, which it does not show, and a time of day, which setting the date
// (setDate) leaves as it was. It starts with the date and time of its creation.
class MonthPicker : public QDateEdit {
    Q_OBJECT
public:
    explicit MonthPicker(QWidget* parent = nullptr);

    // The picked date together with the held time of day.
    TDateTime dateTimeValue() const;
    // The picked date alone, as a whole day.
    TDateTime dateValue() const;
    void setDateTimeValue(TDateTime value);

private:
    QTime timeOfDay_;
};
