/*
 * Turns an errno value into strerror's text, decoded from the local encoding.
 */
#include "storage/SystemError.h"

#include <cstring>

QString systemErrorText(int errorCode)
{
    return QString::fromLocal8Bit(std::strerror(errorCode));
}
