#include "grid/GridValueText.h"

#include "db/DateTime.h"
#include "db/TypedNumber.h"

#include <QLocale>
#include <QStringList>

namespace gridtext {

namespace {
QString dateTimeEditFormat(const QDateTime& value)
{
    const QTime t = value.time();
    QString timeFormat = QStringLiteral("HH:mm:ss");
    if (t.msec() != 0)
        timeFormat += QStringLiteral(".zzz");
    return fullYearDateFormat() + QLatin1Char(' ') + timeFormat;
}

QStringList dateFormats()
{
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    return {fullYearDateFormat(), shortFormat, QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")};
}

// A QDate or QDateTime typed in `format`, invalid unless in year 1 or later (the server
// writes earlier years with " BC", which no typed text says). A two-digit year stands for
// 2000 to 2099: Qt reads 19yy, which has the same days as 20yy but for 29 February in
// "00", read against a four-digit 2000 given alongside.
template <typename T>
T readTyped(const QString& text, const QString& format)
{
    T value = T::fromString(text, format);
    if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")))
        value = value.isValid() ? value.addYears(100) : T::fromString(text + QLatin1String(" 2000"), format + QLatin1String(" yyyy"));
    return yearOf(value) >= 1 ? value : T();
}
}  // namespace

QString fullYearDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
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
    switch (value.typeId()) {
    case QMetaType::Double: return generalNumberLocale().toString(value.toDouble(), 'g', kShownDigits);
    case QMetaType::LongLong:
    case QMetaType::Int: return generalNumberLocale().toString(value.toLongLong());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    default: return value.toString();
    }
}

QString forEditing(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double: return generalNumberLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(value.toLongLong());
    case QMetaType::QDate: return value.toDate().toString(fullYearDateFormat());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dateTimeEditFormat(dt));
    }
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

std::optional<QDateTime> parseDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& dateFormat : dateFormats()) {
        for (const auto& timeFormat : {QStringLiteral(" H:mm:ss.zzz"), QStringLiteral(" H:mm:ss"), QStringLiteral(" H:mm")}) {
            const QDateTime dt = readTyped<QDateTime>(trimmed, dateFormat + timeFormat);
            if (dt.isValid())
                return dt;
        }
    }
    if (const auto date = parseDate(trimmed))
        return QDateTime(*date, QTime(0, 0));
    const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (iso.isValid() && yearOf(iso) >= 1)
        return iso;
    return std::nullopt;
}

std::optional<QVariant> parseValue(const QString& text, StorageClass storage)
{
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
        if (const auto v = parseDate(text))
            return QVariant(*v);
        break;
    case StorageClass::DateTime:
        if (const auto v = parseDateTime(text))
            return QVariant(*v);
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
    return std::nullopt;
}

}  // namespace gridtext
