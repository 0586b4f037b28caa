#pragma once
#include "db/DataType.h"
#include "db/DateTime.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One column of a fetched result, kept compactly: a month of a large company is hundreds
// of thousands of lines, so there is no QVariant per cell. Text is kept as UTF-8 in one
// buffer; dates and date-times to the microsecond, infinities included: a timestamptz
// column as Instants, every other as wall-time Moments.
class ColumnStore {
public:
    // `typeOid`: the server's type of the column, which decides whether it holds instants.
    explicit ColumnStore(StorageClass storage, unsigned int typeOid = 0)
        : storage_(storage), instants_(typeOid == pgtype::Timestamptz) {}

    StorageClass storage() const { return storage_; }
    std::size_t size() const { return nulls_.size(); }

    bool isNull(std::size_t row) const { return nulls_[row] != 0; }
    std::string_view utf8(std::size_t row) const;  // Text; empty for null
    QString text(std::size_t row) const { auto v = utf8(row); return QString::fromUtf8(v.data(), qsizetype(v.size())); }
    qint64 integer(std::size_t row) const { return numbers_[row].i; }   // Integer; Date, DateTime in their order
    double real(std::size_t row) const { return numbers_[row].d; }      // Float
    bool boolean(std::size_t row) const { return numbers_[row].i != 0; } // Boolean
    // Date, DateTime: the wall time, an instant's in the user's zone.
    Moment moment(std::size_t row) const;
    // Date, DateTime: milliseconds since 1899-12-30 of the wall time, rounded down; an
    // infinity lies beyond every date.
    qint64 msecs(std::size_t row) const { return moment(row).msecsSince1899(); }

    // The value as a QVariant: QString, qint64, double, bool; for a Date column a QDate (an
    // infinity a Moment), for a DateTime column a Moment or an Instant; an invalid QVariant
    // for null.
    QVariant value(std::size_t row) const;
    // As value(), but a date as held, to the microsecond: the value a row is found by.
    QVariant heldValue(std::size_t row) const;
    // A value given for the column, as value() returns it: a date-time given to a column of
    // instants as the instant it names.
    QVariant held(const QVariant& value) const;

    // Filling while fetching, each value of the column's kind: a Moment to a column of wall
    // times, an Instant to a column of instants.
    void appendNull();
    void appendText(const char* data, std::size_t length);
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendMoment(Moment value) { appendInteger(value.micros); }
    void appendInstant(Instant value) { appendInteger(value.micros); }

    // Editing: `value` as value() or heldValue() returns it (a date or date-time also as
    // QDate or QDateTime, or as the other of Moment and Instant), or an invalid QVariant
    // for null.
    void set(std::size_t row, const QVariant& value);
    void insertNull(std::size_t row);
    void erase(std::size_t row);


private:
    union Number {
        qint64 i;
        double d;
    };
    void appendSlot();
    std::uint32_t nextStart() const;

    StorageClass storage_;
    bool instants_;
    std::vector<std::uint8_t> nulls_;
    std::vector<Number> numbers_;        // numeric kinds
    std::string bytes_;                  // text kinds: all values, edits appended
    std::vector<std::uint32_t> start_;   // text kinds: where each value starts in bytes_
    std::vector<std::uint32_t> length_;  // text kinds: its length in bytes
};
