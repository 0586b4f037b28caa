#pragma once
#include "db/Field.h"

// A value given for a field (typed, or text from an editor) in the form the field holds:
// QString, qint64, double, bool, QDate (a finite date) or Moment (a date-time, an
// infinity); an invalid QVariant for null. Empty text is null for every kind but text.
// Text is read by typedtext::readOrThrow, which throws EDatabaseError for text that is not
// a value of the field's kind.
QVariant fieldValueOf(const FieldDef& field, const QVariant& given);

// Whether two stored values are the same (nulls equal, NaN equal to NaN).
bool sameFieldValue(const QVariant& a, const QVariant& b);
