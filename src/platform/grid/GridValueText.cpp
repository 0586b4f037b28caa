/*
 * Turns cell values into text and typed text back into values. display gives the text a cell
 * shows. forEditing gives every digit, in forms that the parsers accept again: dates in the
 * locale's short format with a four-digit year, which is the first format parseDate tries, and
 * numbers without thousands separators. parseValue picks a parser by storage class and tells
 * refused text (nullopt) apart from blank text (a null value).
 */
#include "grid/GridValueText.h"

#include "db/DateTime.h"
#include "db/TypedNumber.h"

#include <QLocale>
#include <QStringList>

#include <type_traits>

namespace gridtext {

namespace {
// Every digit of the time: the fraction to the millisecond, or to the microsecond when it
// has more.
QString momentEditText(Moment moment)
{
    if (moment.isInfinite())
        return moment.infinityWord();
    QString text = moment.toDateTime().toString(fullYearDateFormat() + QStringLiteral(" HH:mm:ss"));
    // Six digits only when the microseconds are not whole milliseconds: 1500 µs gives ".001500",
    // 250000 µs gives ".250", and a whole second gets no fraction at all.
    if (const int micros = moment.microsOfSecond(); micros % 1000 != 0)
        text += QLatin1Char('.') + QString::number(micros).rightJustified(6, QLatin1Char('0'));
    else if (micros != 0)
        text += QLatin1Char('.') + QString::number(micros / 1000).rightJustified(3, QLatin1Char('0'));
    return text;
}

QStringList dateFormats()
{
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    // Tried in this order, and the first match wins; the edit format comes first, so text from
    // forEditing reads back as it was written.
    return {fullYearDateFormat(), shortFormat, QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")};
}

// A QDate or QDateTime typed in `format`, invalid unless in year 1 or later (the server
// writes earlier years with " BC", which no typed text says). A two-digit year stands for
// 2000 to 2099: Qt reads 19yy, which has the same days as 20yy but for 29 February in
// "00", read against a four-digit 2000 given alongside.
template <typename T>
T readTyped(const QString& text, const QString& format)
{
    const auto read = [](const QString& t, const QString& f) {
        if constexpr (std::is_same_v<T, QDateTime>)
            return wallTimeFromString(t, f);  // any wall time, one the user's zone skips too
        else
            return T::fromString(t, f);
    };
    T value = read(text, format);
    // Only a format with a two-digit year needs this; one with yyyy is read as written. For
    // example, "05" read as 1905 becomes 2005.
    if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")))
        value = value.isValid() ? value.addYears(100) : read(text + QLatin1String(" 2000"), format + QLatin1String(" yyyy"));
    // An invalid read and a year of 0 or earlier both come out invalid, so the caller goes on to
    // its next format.
    return yearOf(value) >= 1 ? value : T();
}
}  // namespace

QString fullYearDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A locale format such as dd.MM.yy becomes dd.MM.yyyy; a format that already has yyyy stays as
    // it is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

namespace {
// The locale's digits and decimal separator, without thousands separators: the general
// number format.
QLocale generalNumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}
}  // namespace

QString display(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == qMetaTypeId<Moment>() || value.typeId() == qMetaTypeId<Instant>())
        return momentOf(value)->shortText();  // an instant as the user's zone shows it
    switch (value.typeId()) {
    // Rounded to kShownDigits significant digits for the cell; forEditing instead keeps the
    // shortest text that reads back to the same double.
    case QMetaType::Double: return generalNumberLocale().toString(value.toDouble(), 'g', kShownDigits);
    case QMetaType::LongLong:
    case QMetaType::Int: return generalNumberLocale().toString(value.toLongLong());
    // Fixed English words, also used for editing through display; parseValue compares without
    // case, so it accepts them back.
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    default: return value.toString();
    }
}

QString forEditing(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == qMetaTypeId<Moment>() || value.typeId() == qMetaTypeId<Instant>())
        return momentEditText(*momentOf(value));
    switch (value.typeId()) {
    case QMetaType::Double: return generalNumberLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::LongLong:
    // Plain digits with no group separator, unlike display, which formats through the locale.
    case QMetaType::Int: return QString::number(value.toLongLong());
    case QMetaType::QDate: return value.toDate().toString(fullYearDateFormat());
    default: return display(value);
    }
}

std::optional<QDate> parseDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& format : dateFormats()) {
        const QDate date = readTyped<QDate>(trimmed, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<Moment> parseMoment(const QString& text)
{
    const QString trimmed = text.trimmed();
    const auto typed = readMoment(trimmed, [](const QString& whole) {
        for (const QString& dateFormat : dateFormats()) {
            // Each date format is tried with seconds, then without, before the next date format is
            // tried.
            for (const auto& timeFormat : {QStringLiteral(" H:mm:ss"), QStringLiteral(" H:mm")}) {
                const QDateTime dt = readTyped<QDateTime>(whole, dateFormat + timeFormat);
                if (dt.isValid())
                    return dt;
            }
        }
        // ISO text is the last resort, held to the same year limit as readTyped.
        const QDateTime iso = QDateTime::fromString(whole, Qt::ISODate);
        return iso.isValid() && yearOf(iso) >= 1 ? iso : QDateTime();
    });
    if (typed)
        return typed;
    // A date alone, with no time, is accepted as a moment too.
    if (const auto date = parseDate(trimmed))
        return Moment::fromDate(*date);
    return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    const auto moment = parseMoment(text);
    // An infinite moment has no QDateTime, so here it counts as unreadable.
    if (!moment || moment->isInfinite())
        return std::nullopt;
    return moment->toDateTime();
}

std::optional<QVariant> parseValue(const QString& text, StorageClass storage)
{
    // Text is kept exactly as typed, with spaces and even when empty; only the other classes turn
    // blank text into null.
    if (storage == StorageClass::Text)
        return QVariant(text);
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (storage) {
    case StorageClass::Float:
        if (const auto v = typedReal(text))
            return QVariant(*v);
        break;
    case StorageClass::Integer:
        if (const auto v = typedInteger(text))
            return QVariant(*v);
        break;
    case StorageClass::Date:
        // The infinity words are checked before any date format.
        if (const auto infinite = infinityOf(text))
            return QVariant::fromValue(*infinite);
        if (const auto v = parseDate(text))
            return QVariant(*v);
        break;
    case StorageClass::DateTime:
        if (const auto v = parseMoment(text))
            return QVariant::fromValue(*v);
        break;
    case StorageClass::Boolean: {
        const QString t = text.trimmed();
        for (const char* yes : {"true", "1", "yes"})
            if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
                return QVariant(true);
        for (const char* no : {"false", "0", "no"})
            if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
                return QVariant(false);
        break;
    }
    case StorageClass::Text: break;
    }
    // Text that no rule of its class accepts gives nullopt, unlike blank text, which gives a null
    // value.
    return std::nullopt;
}

}  // namespace gridtext
