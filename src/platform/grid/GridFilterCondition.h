#pragma once
#include "db/DataType.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

class ColumnStore;
class GridTextKeys;

// One column's filter condition, read from what the user typed. Text columns keep the
// rows whose value contains the typed text or, when it holds "%" or "_" not escaped by
// "\", whose whole value matches it as a LIKE pattern; a text that starts with "=" keeps
// the rows whose whole value is the rest, taken as it stands (no wildcard, no escape), so
// that any value can be named. All three fold as the order of the language compares text
// (GridTextFold); a text with a NUL matches nothing. Numbers and dates compare with an
// optional leading operator (=, <>, <, <=, >, >=), equality by default; floats as the
// grid shows them, to 15 significant digits; a date-time typed to the minute or to the
// day compares by the minute or the day. "(Blanks)" and "(Non blanks)", on any column,
// keep the rows whose value is null or an empty text, or the others.
class GridFilterCondition {
public:
    enum class Op { Contains, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Blank, NonBlank };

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

    // The texts of the conditions a column's header list sets.
    static QString blanksText();
    static QString nonBlanksText();
    // Keeps the rows whose value the grid shows as it shows `value` (not null): text
    // equal but for case where the filter ignores it, a float to the digits shown, a
    // date-time to the minute.
    static QString equalsText(const QVariant& value, StorageClass storage);
    // What a Boolean column's editors offer: the label shown and the filter text it sets.
    struct Choice {
        QString label;
        QString text;
    };
    static QList<Choice> booleanChoices();

    // Equal as the filter compares them: floats by the digits the grid shows, date-times
    // (milliseconds) by the minute the grid shows.
    static bool floatsShownAlike(double a, double b);
    static std::int64_t shownMinute(std::int64_t msecs);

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
    std::int64_t msecs_ = 0;   // Date, DateTime: a multiple of unit_
    std::int64_t unit_ = 1;    // DateTime compared by the day or the minute
    bool boolean_ = false;
};
