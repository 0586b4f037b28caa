/*
 * Turns values into text and back for the grid, its editors and filters, in the current default
 * QLocale. shown and editable pick a writer by the QVariant's type: numbers go through a locale
 * that omits group separators, dates through the locale's short pattern with the year widened
 * where two digits would not read back, and Moment or Instant values through their wall time. read
 * and readOrThrow pick a reader by StorageClass and hand the text to typedReal, typedInteger,
 * typedDate, typedDateTime or readBoolean. When a read fails, readOrThrow builds the readings a
 * "." may have meant with pointReadings, reads each one and writes it back with shown, so its
 * message suggests text that read accepts.
 */
#include "db/TypedText.h"

#include "app/Exception.h"
#include "db/TypedDate.h"
#include "db/TypedNumber.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTime>

namespace typedtext {

namespace {
// The locale's digits and decimal separator, without group separators.
QLocale generalNumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

QString withFullYear(QString pattern)
{
    // A pattern that already holds "yyyy" is left alone, since replacing each "yy" in it would
    // give "yyyyyyyy".
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

// A two-digit year reads back as 2000 to 2099; any other year is written whole.
QString patternFor(const QString& pattern, QDate date)
{
    // 1999-05-01 under "d.M.yy" would show "99", which reads back as 2099, so years outside 2000
    // to 2099 get "yyyy".
    return date.year() >= 2000 && date.year() <= 2099 ? pattern : withFullYear(pattern);
}

qint64 microsOfDay(Moment moment)
{
    // These are the microseconds since the date's midnight. For 10:30:00 that is 37,800,000,000.
    return moment.micros - Moment::fromDate(moment.date()).micros;
}

QTime timeOf(Moment moment)
{
    // This truncates to milliseconds. A day's 86,400,000 ms fits in an int, and editableDateTime
    // adds the lost microseconds back itself.
    return QTime::fromMSecsSinceStartOfDay(int(microsOfDay(moment) / 1000));
}

QString shownDateTime(Moment moment)
{
    if (moment.isInfinite())
        return moment.infinityWord();
    const QLocale locale;
    // A wall time of no zone: in UTC it exists whatever the local zone skips.
    const QDateTime wall(moment.date(), timeOf(moment), Qt::UTC);
    return locale.toString(wall, patternFor(locale.dateTimeFormat(QLocale::ShortFormat), moment.date()));
}

// Every digit: the fraction to the millisecond, or to the microsecond when it has more.
QString editableDateTime(Moment moment)
{
    if (moment.isInfinite())
        return moment.infinityWord();
    QString text = moment.date().toString(fullYearDateFormat()) + QLatin1Char(' ') + timeOf(moment).toString(QStringLiteral("HH:mm:ss"));
    // A fraction of 123456 µs is written as ".123456", 120000 µs as ".120", and 0 µs adds nothing.
    // Six digits are used only when three would lose a digit.
    if (const int micros = moment.microsOfSecond(); micros % 1000 != 0)
        text += QLatin1Char('.') + QString::number(micros).rightJustified(6, QLatin1Char('0'));
    else if (micros != 0)
        text += QLatin1Char('.') + QString::number(micros / 1000).rightJustified(3, QLatin1Char('0'));
    return text;
}

std::optional<bool> readBoolean(const QString& text)
{
    const QString word = text.trimmed();
    for (const char* yes : {"true", "yes", "1"}) {
        if (word.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char* no : {"false", "no", "0"}) {
        if (word.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

// `why` is filled only by the date readers. readOrThrow uses it to explain a refused year.
std::optional<QVariant> readValue(const QString& text, StorageClass storage, DateRefusal* why = nullptr)
{
    switch (storage) {
    case StorageClass::Text: return QVariant(text);
    case StorageClass::Float:
        if (const auto v = typedReal(text))
            return QVariant(*v);
        break;
    case StorageClass::Integer:
        if (const auto v = typedInteger(text))
            return QVariant(*v);
        break;
    case StorageClass::Boolean:
        if (const auto v = readBoolean(text))
            return QVariant(*v);
        break;
    case StorageClass::Date:
        // An infinity word is checked before typedDate, which reads no such word. For DateTime,
        // typedDateTime reads the word itself.
        if (const auto infinite = infinityOf(text))
            return QVariant::fromValue(*infinite);
        if (const auto v = typedDate(text, why))
            return QVariant(*v);
        break;
    case StorageClass::DateTime:
        if (const auto v = typedDateTime(text, why))
            return QVariant::fromValue(*v);
        break;
    }
    return std::nullopt;
}

QString kindName(StorageClass storage)
{
    switch (storage) {
    case StorageClass::Integer: return QStringLiteral("integer");
    case StorageClass::Float: return QStringLiteral("floating point");
    case StorageClass::Boolean: return QStringLiteral("boolean");
    case StorageClass::Date:
    case StorageClass::DateTime: return QStringLiteral("date");
    case StorageClass::Text: break;
    }
    return QStringLiteral("text");
}

// The numbers a typed "." may have meant, as the locale writes them.
QStringList numbersMeant(const QString& text, StorageClass storage)
{
    QStringList meant;
    // Only the numeric kinds can have misread a grouping ".".
    if (storage != StorageClass::Float && storage != StorageClass::Integer)
        return meant;
    for (const QString& reading : pointReadings(text)) {
        // Each reading is read again as `storage`. Readings that fail are dropped, and the ones
        // left are written as shown so that they read back.
        if (const auto value = readValue(reading, storage))
            meant << shown(*value);
    }
    meant.removeDuplicates();
    return meant;
}
}  // namespace

QString fullYearDateFormat()
{
    return withFullYear(QLocale().dateFormat(QLocale::ShortFormat));
}

QString shown(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == qMetaTypeId<Moment>() || value.typeId() == qMetaTypeId<Instant>())
        return shownDateTime(*momentOf(value));  // an instant in the user's zone
    switch (value.typeId()) {
    // With 'g' and 15 significant digits, a large or small double can come out with the locale's
    // exponent.
    case QMetaType::Double: return generalNumberLocale().toString(value.toDouble(), 'g', kShownDigits);
    case QMetaType::LongLong:
    case QMetaType::Int: return generalNumberLocale().toString(value.toLongLong());
    // These words read back through readBoolean, which ignores letter case.
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return QLocale().toString(date, patternFor(QLocale().dateFormat(QLocale::ShortFormat), date));
    }
    default: return value.toString();
    }
}

QString editable(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == qMetaTypeId<Moment>() || value.typeId() == qMetaTypeId<Instant>())
        return editableDateTime(*momentOf(value));
    switch (value.typeId()) {
    // FloatingPointShortest writes the fewest digits that read back to the same double, so an edit
    // loses nothing.
    case QMetaType::Double: return generalNumberLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(value.toLongLong());
    case QMetaType::QDate: return value.toDate().toString(fullYearDateFormat());
    default: return shown(value);
    }
}

std::optional<QVariant> read(const QString& text, StorageClass storage)
{
    // Blank text of a non-text kind reads as null. Text keeps it as it was typed.
    if (storage != StorageClass::Text && text.trimmed().isEmpty())
        return QVariant();
    return readValue(text, storage);
}

QVariant readOrThrow(const QString& text, StorageClass storage)
{
    if (storage != StorageClass::Text && text.trimmed().isEmpty())
        return QVariant();
    DateRefusal refusal = DateRefusal::None;
    if (auto value = readValue(text, storage, &refusal))
        return *value;
    const QString typed = text.trimmed();
    // The "." suggestions come first, so a refused number in a locale that groups with "." is told
    // what to type rather than only that it is invalid.
    if (const QStringList meant = numbersMeant(typed, storage); !meant.isEmpty())
        throw EDatabaseError(QStringLiteral("'%1' is not a valid number here: type %2").arg(typed, meant.join(QLatin1String(" or "))));
    if (refusal == DateRefusal::BeforeYearOne)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid date value: the year must be 1 or later").arg(typed));
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value").arg(typed, kindName(storage)));
}

}  // namespace typedtext
