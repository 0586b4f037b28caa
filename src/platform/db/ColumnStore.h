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
// buffer; dates and date-times as Moments, to the microsecond, infinities included.
class ColumnStore {
public:
    explicit ColumnStore(StorageClass storage) : storage_(storage) {}

    StorageClass storage() const { return storage_; }
    std::size_t size() const { return nulls_.size(); }
    void reserve(std::size_t rows);
    void clear();

    bool isNull(std::size_t row) const { return nulls_[row] != 0; }
    std::string_view utf8(std::size_t row) const;  // Text; empty for null
    QString text(std::size_t row) const { auto v = utf8(row); return QString::fromUtf8(v.data(), qsizetype(v.size())); }
    qint64 integer(std::size_t row) const { return numbers_[row].i; }   // Integer
    double real(std::size_t row) const { return numbers_[row].d; }      // Float
    bool boolean(std::size_t row) const { return numbers_[row].i != 0; } // Boolean
    Moment moment(std::size_t row) const { return Moment{numbers_[row].i}; }  // Date, DateTime
    // Date, DateTime: milliseconds since 1899-12-30, rounded down; an infinity lies beyond
    // every date.
    qint64 msecs(std::size_t row) const { return moment(row).msecsSince1899(); }

    // The value as a QVariant: QString, qint64, double, bool or Moment (Date, DateTime); an
    // invalid QVariant for null. `dateOnly` picks a QDate for a finite date of a date field.
    QVariant value(std::size_t row, bool dateOnly) const;

    // Filling while fetching.
    void appendNull();
    void appendText(const char* data, std::size_t length);
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendMoment(Moment value);

    // Editing: `value` as value() returns it (a date or date-time also as QDate or
    // QDateTime), or an invalid QVariant for null.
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
    std::vector<std::uint8_t> nulls_;
    std::vector<Number> numbers_;        // numeric kinds
    std::string bytes_;                  // text kinds: all values, edits appended
    std::vector<std::uint32_t> start_;   // text kinds: where each value starts in bytes_
    std::vector<std::uint32_t> length_;  // text kinds: its length in bytes
};

// Milliseconds since 1899-12-30 of a date or a wall time.
qint64 msecsFromDate(QDate date);
qint64 msecsFromDateTime(const QDateTime& dateTime);
