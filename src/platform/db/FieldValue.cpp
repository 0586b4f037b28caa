/*
 * Turns a value given for a field into the form its storage class holds, reading text through
 * typedtext and converting typed values by kind, and compares stored values.
 */
#include "db/FieldValue.h"

#include "app/Exception.h"
#include "db/TypedText.h"

#include <cmath>

namespace {
Moment givenMoment(const QVariant& given)
{
    if (const auto moment = momentOf(given))
        return *moment;
    throw EDatabaseError(QStringLiteral("'%1' is not a valid date value").arg(given.toString()));
}
}  // namespace

QVariant fieldValueOf(const FieldDef& field, const QVariant& given)
{
    // Checked first so that a null of any type stays null.
    if (given.isNull())
        return QVariant();
    const StorageClass storage = storageClassOf(field.type);
    if (given.typeId() == QMetaType::QString)
        return typedtext::readOrThrow(given.toString(), storage);

    switch (storage) {
    case StorageClass::Text: return given.toString();
    case StorageClass::Integer: return given.toLongLong();
    case StorageClass::Float: return given.toDouble();
    case StorageClass::Boolean: return given.toBool();
    case StorageClass::Date: {
        const Moment moment = givenMoment(given);
        // A finite date keeps only its day; an infinity stays a Moment, since its date() is
        // invalid.
        return moment.isInfinite() ? QVariant::fromValue(moment) : QVariant(moment.date());
    }
    case StorageClass::DateTime:
        if (given.typeId() == qMetaTypeId<Instant>())
            return given;  // kept exact: its wall time may name another instant too
        return QVariant::fromValue(givenMoment(given));
    }
    return given;
}

bool sameFieldValue(const QVariant& a, const QVariant& b)
{
    // A null equals only another null, whatever the other value's type.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        // Without the NaN test, an unchanged NaN would compare as different from itself.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}
