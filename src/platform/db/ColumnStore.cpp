/*
 * Keeps one column in parallel vectors. nulls_ holds one flag per row and gives the row count. A
 * text row has a start and a length into the shared bytes_ buffer; any other row has one union
 * slot. Each append, insert and erase touches nulls_ and the slot vectors of the column's kind, so
 * they all stay the same length. Dates are held as microseconds, either as instants or as
 * wall-time moments, and reads convert them as each accessor needs.
 */
#include "db/ColumnStore.h"

#include "app/Exception.h"


#include <limits>

std::string_view ColumnStore::utf8(std::size_t row) const
{
    // A null row has length 0, so this yields an empty view.
    return std::string_view(bytes_.data() + start_[row], length_[row]);
}

Moment ColumnStore::moment(std::size_t row) const
{
    // Instants are shown in the user's wall time here; wall-time columns are returned as held.
    return instants_ ? wallTimeOf(Instant{numbers_[row].i}) : Moment{numbers_[row].i};
}

QVariant ColumnStore::value(std::size_t row) const
{
    // A Date column hands out a QDate and drops any time of day. Infinities have no QDate, so they
    // stay Moments.
    if (storage_ == StorageClass::Date && !isNull(row)) {
        const Moment m = moment(row);
        return m.isInfinite() ? QVariant::fromValue(m) : QVariant(m.date());
    }
    return heldValue(row);
}

QVariant ColumnStore::heldValue(std::size_t row) const
{
    if (isNull(row))
        return QVariant();
    switch (storage_) {
    case StorageClass::Text: return text(row);
    case StorageClass::Integer: return integer(row);
    case StorageClass::Float: return real(row);
    case StorageClass::Boolean: return boolean(row);
    case StorageClass::Date:
    case StorageClass::DateTime:
        // The raw microseconds keep the column's own kind, not converted to wall time, so they
        // compare equal to what set() stored.
        return instants_ ? QVariant::fromValue(Instant{numbers_[row].i}) : QVariant::fromValue(Moment{numbers_[row].i});
    }
    return QVariant();
}

QVariant ColumnStore::held(const QVariant& value) const
{
    // Only DateTime columns normalise. For a column of instants, a QDate, QDateTime or Moment is
    // read as wall time and resolved to an instant.
    if (storage_ != StorageClass::DateTime || value.isNull())
        return value;
    return instants_ ? QVariant::fromValue(instantOf(value).value()) : QVariant::fromValue(momentOf(value).value());
}

// Offsets are 32-bit to keep a cell small; one column's text beyond 4 GB is refused.
std::uint32_t ColumnStore::nextStart() const
{
    if (bytes_.size() > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(QStringLiteral("A column holds more than 4 GB of text"));
    return std::uint32_t(bytes_.size());
}

void ColumnStore::appendSlot()
{
    // A null text row points at the buffer's end with length 0, so utf8() needs no special case.
    if (storage_ == StorageClass::Text) {
        start_.push_back(nextStart());
        length_.push_back(0);
    } else {
        numbers_.push_back(Number{0});
    }
}

void ColumnStore::appendNull()
{
    nulls_.push_back(1);
    appendSlot();
}

void ColumnStore::appendText(const char* data, std::size_t length)
{
    // The start is taken before the bytes go in. For example, with 10 bytes held, appending "abc"
    // gives start 10 and length 3.
    start_.push_back(nextStart());
    nulls_.push_back(0);
    length_.push_back(std::uint32_t(length));
    bytes_.append(data, length);
}

void ColumnStore::appendInteger(qint64 value)
{
    nulls_.push_back(0);
    numbers_.push_back(Number{value});
}

void ColumnStore::appendReal(double value)
{
    nulls_.push_back(0);
    Number n;
    // Written through d, so real() reads the same member back.
    n.d = value;
    numbers_.push_back(n);
}

void ColumnStore::set(std::size_t row, const QVariant& value)
{
    // The flag is also cleared for a non-null value, so setting a null row gives it a value again.
    nulls_[row] = value.isNull() ? 1 : 0;
    switch (storage_) {
    case StorageClass::Text: {
        // Edits are rare: the new text goes to the end of the buffer.
        const QByteArray bytes = value.isNull() ? QByteArray() : value.toString().toUtf8();
        // The row's old bytes stay in the buffer; only start_ moves past them. For example, with
        // 100 bytes held, an edit to "xy" gives start 100 and length 2.
        start_[row] = nextStart();
        length_[row] = std::uint32_t(bytes.size());
        bytes_.append(bytes.constData(), std::size_t(bytes.size()));
        break;
    }
    case StorageClass::Integer:
    case StorageClass::Boolean:
        // A bool becomes 0 or 1, which boolean() reads back as != 0.
        numbers_[row].i = value.isNull() ? 0 : value.toLongLong();
        break;
    case StorageClass::Float:
        numbers_[row].d = value.isNull() ? 0.0 : value.toDouble();
        break;
    case StorageClass::Date:
    case StorageClass::DateTime:
        numbers_[row].i = value.isNull() ? 0 : instants_ ? instantOf(value).value().micros : momentOf(value).value().micros;
        break;
    }
}

void ColumnStore::insertNull(std::size_t row)
{
    // The empty slot is the same one appendSlot makes, inserted at the same index in every vector.
    nulls_.insert(nulls_.begin() + std::ptrdiff_t(row), 1);
    if (storage_ == StorageClass::Text) {
        start_.insert(start_.begin() + std::ptrdiff_t(row), nextStart());
        length_.insert(length_.begin() + std::ptrdiff_t(row), 0);
    } else {
        numbers_.insert(numbers_.begin() + std::ptrdiff_t(row), Number{0});
    }
}

void ColumnStore::erase(std::size_t row)
{
    // Only the offsets go; the row's text bytes stay in bytes_.
    nulls_.erase(nulls_.begin() + std::ptrdiff_t(row));
    if (storage_ == StorageClass::Text) {
        start_.erase(start_.begin() + std::ptrdiff_t(row));
        length_.erase(length_.begin() + std::ptrdiff_t(row));
    } else {
        numbers_.erase(numbers_.begin() + std::ptrdiff_t(row));
    }
}
