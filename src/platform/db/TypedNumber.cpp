#include "db/TypedNumber.h"

#include <QLocale>

namespace {
QLocale withoutGroups(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}
}  // namespace

std::optional<double> typedReal(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QLocale locale = withoutGroups(QLocale());
    bool ok = false;
    double value = locale.toDouble(QString(trimmed).replace(QLatin1Char('.'), locale.decimalPoint()), &ok);
    if (!ok)
        value = withoutGroups(QLocale::c()).toDouble(trimmed, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> typedInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    qint64 value = withoutGroups(QLocale()).toLongLong(trimmed, &ok);
    if (!ok)
        value = withoutGroups(QLocale::c()).toLongLong(trimmed, &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
