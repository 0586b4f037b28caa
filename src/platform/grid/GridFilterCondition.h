#pragma once
#include "db/DataType.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class ColumnStore;
class GridTextKeys;

// One column's filter condition, read from what the user typed. Text columns keep the
// rows whose value contains the typed text or, when it holds "%" or "_" not escaped by
// "\", whose whole value matches it as a LIKE pattern, both folded as the order of the
// language compares text (GridTextFold); a text with a NUL matches nothing. Numbers and
// dates compare with an optional leading operator (=, <>, <, <=, >, >=), equality by
// default; floats as the grid shows them, to 15 significant digits.
class GridFilterCondition {
public:
    enum class Op { Contains, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

    GridFilterCondition() = default;
    static GridFilterCondition parse(const QString& text, StorageClass storage, bool caseInsensitive);

    // Whether it restricts the rows at all (an operator alone does not yet).
    bool active() const { return active_; }
    // Whether the text the user typed is something of the column's kind.
    bool valid() const { return valid_; }
    QString describe(const QString& header) const;

    // Clears pass[row] for the rows that do not meet the condition. `keys` is the
    // column's text copy (case-folded when the filter ignores case); text columns only.
    void apply(const ColumnStore& column, const GridTextKeys* keys, std::vector<std::uint8_t>& pass) const;

    // What the filter row's editor shows while empty, and its tooltip.
    static QString placeholder(StorageClass storage);
    static QString hint(StorageClass storage);

private:
    template <typename Compare>
    void keepWhere(const ColumnStore& column, std::vector<std::uint8_t>& pass, Compare compare) const;

    StorageClass storage_ = StorageClass::Text;
    Op op_ = Op::Contains;
    bool active_ = false;
    bool valid_ = true;
    QString value_;            // as typed, after the operator
    std::string needle_;       // text: the UTF-8 to look for
    bool pattern_ = false;     // text: needle_ is a LIKE pattern
    double number_ = 0;        // Float, and Integer unless wholeNumber_
    double shownLow_ = 0;      // Float: the doubles shown as number_ is
    double shownHigh_ = 0;
    std::int64_t integer_ = 0; // Integer when wholeNumber_
    bool wholeNumber_ = false;
    std::int64_t msecs_ = 0;   // Date, DateTime
    bool dayOnly_ = false;     // DateTime compared by day
    bool boolean_ = false;
};
