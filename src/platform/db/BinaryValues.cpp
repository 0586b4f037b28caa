/*
 * Decodes PostgreSQL binary-format values into a ColumnStore. The column's storage class picks the
 * branch, and the type OID picks the decoder. The decoders read big-endian integers and IEEE
 * floats, numeric base-10000 digit groups, money, dates and timestamps. Any storage class and OID
 * pair not handled appends a null.
 */
#include "db/BinaryValues.h"

#include <QtEndian>

#include <charconv>
#include <cstring>
#include <limits>
#include <string>

namespace {
// memcpy avoids an unaligned read from the buffer; data must hold at least sizeof(T) bytes.
template <typename T>
T readBig(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return qFromBigEndian(value);
}

// The byte-swapped eight bytes are taken as the double's bit pattern, unchanged.
double readFloat8(const char* data)
{
    const quint64 bits = readBig<quint64>(data);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double readFloat4(const char* data)
{
    const quint32 bits = readBig<quint32>(data);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// numeric: ndigits, weight, sign, dscale, then base-10000 digits; the decimal text goes
// through from_chars so the double is the correctly rounded value.
double readNumeric(const char* data, int length)
{
    const int ndigits = readBig<qint16>(data);
    const int weight = readBig<qint16>(data + 2);
    const quint16 sign = readBig<quint16>(data + 4);
    if (sign == 0xC000)
        return std::numeric_limits<double>::quiet_NaN();
    if (sign == 0xD000)
        return std::numeric_limits<double>::infinity();
    if (sign == 0xF000)
        return -std::numeric_limits<double>::infinity();
    // Zero digits mean the value zero. A buffer shorter than the 8-byte header plus two bytes per
    // digit also gives 0.
    if (ndigits == 0 || length < 8 + 2 * ndigits)
        return 0.0;
    // Example: weight 0 with digits 12 and 3400 builds "0.00123400e4", which reads as 12.34.
    std::string text = sign == 0x4000 ? "-0." : "0.";
    char group[8];
    for (int i = 0; i < ndigits; ++i) {
        const int digit = readBig<qint16>(data + 8 + 2 * i);
        std::snprintf(group, sizeof group, "%04d", digit);
        text += group;
    }
    text += 'e' + std::to_string(4 * (weight + 1));
    double value = 0.0;
    // from_chars leaves value untouched on out-of-range, hence the explicit infinity or zero.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
        // Beyond the double's range: infinite when large, zero when tiny, with its sign.
        value = weight >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (sign == 0x4000)
            value = -value;
    }
    return value;
}

// The smallest and largest int32 are the server's -infinity and infinity dates; every other value
// is a day count.
Moment momentOfServerDate(qint32 days)
{
    if (days == std::numeric_limits<qint32>::min())
        return Moment::minusInfinity();
    if (days == std::numeric_limits<qint32>::max())
        return Moment::infinity();
    return Moment::fromDays(days);
}
}  // namespace

void appendBinaryValue(ColumnStore& column, unsigned int typeOid, const char* data, int length)
{
    switch (column.storage()) {
    case StorageClass::Text:
        column.appendText(data, std::size_t(length));
        return;
    case StorageClass::Boolean:
        // A boolean is one byte: any non-zero byte is true, and an empty value is false.
        column.appendInteger(length > 0 && data[0] != 0 ? 1 : 0);
        return;
    case StorageClass::Integer:
        switch (typeOid) {
        case pgtype::Int2: column.appendInteger(readBig<qint16>(data)); return;
        case pgtype::Int4: column.appendInteger(readBig<qint32>(data)); return;
        case pgtype::Int8: column.appendInteger(readBig<qint64>(data)); return;
        }
        break;
    case StorageClass::Float:
        switch (typeOid) {
        case pgtype::Float8: column.appendReal(readFloat8(data)); return;
        case pgtype::Float4: column.appendReal(readFloat4(data)); return;
        case pgtype::Numeric: column.appendReal(readNumeric(data, length)); return;
        // Money arrives as an int64 count of hundredths, so 12345 becomes 123.45.
        case pgtype::Money: column.appendReal(double(readBig<qint64>(data)) / 100.0); return;
        }
        break;
    case StorageClass::Date:
    case StorageClass::DateTime:
        switch (typeOid) {
        case pgtype::Date:
            column.appendMoment(momentOfServerDate(readBig<qint32>(data)));
            return;
        case pgtype::Time:
            column.appendMoment(Moment{readBig<qint64>(data) - dates::kDaysFromDesktopToServerEpoch * dates::kMicrosPerDay});
            return;
        case pgtype::Timestamp:
            column.appendMoment(Moment{readBig<qint64>(data)});  // the server's infinities are Moment's
            return;
        case pgtype::Timestamptz:
            column.appendInstant(Instant{readBig<qint64>(data)});  // in UTC, as the server sends it
            return;
        }
        break;
    }
    // Reached when the OID does not fit the column's storage class; for example, a text OID in an
    // Integer column stores null.
    column.appendNull();
}
