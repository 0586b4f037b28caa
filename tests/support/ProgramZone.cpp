/*
 * Sets TZ while the object lives, calling tzset so the C time functions see each change.
 */
#include "support/ProgramZone.h"

#include <QtGlobal>

#include <ctime>

ProgramZone::ProgramZone(const QByteArray& zone)
{
    // An unset TZ is remembered as absent, so it is unset again afterwards rather than set to
    // empty.
    if (qEnvironmentVariableIsSet("TZ"))
        before_ = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
}

ProgramZone::~ProgramZone()
{
    if (before_)
        qputenv("TZ", *before_);
    else
        qunsetenv("TZ");
    tzset();
}
