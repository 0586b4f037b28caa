#pragma once
#include <QByteArray>
#include <QVariant>

// The text form in which a value goes to the server as a statement parameter: numbers in
// their shortest exact form, dates and times in ISO form (a Moment to the microsecond and
// with the local zone's offset, an infinity as the server's word), text as UTF-8; a null
// QByteArray for null.
QByteArray serverTextOf(const QVariant& value);
