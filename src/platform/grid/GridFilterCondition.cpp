/*
 * Turns what the user typed in a filter cell into a condition on one column and applies it to a
 * pass mask with one byte per row. parse first checks for the blank markers. For text columns it
 * builds a needle folded by GridTextFold, as equality, a substring or a LIKE pattern. For other
 * columns it reads an optional operator and a typed value. apply leaves the mask alone when
 * inactive, clears it entirely when invalid, and otherwise only clears rows, so several columns'
 * conditions combine by running apply in turn on one mask.
 */
#include "grid/GridFilterCondition.h"

#include "db/ColumnStore.h"
#include "db/TypedDate.h"
#include "db/TypedNumber.h"
#include "db/TypedText.h"
#include "grid/GridLikePattern.h"
#include "grid/GridTextFold.h"
#include "grid/GridTextKeys.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

namespace {
using dates::kMsecsPerDay;
constexpr std::int64_t kMsecsPerMinute = 60000;

struct OperatorText {
    const char* text;
    GridFilterCondition::Op op;
};
// Longest first, so that "<=" is not read as "<".
constexpr OperatorText kOperators[] = {
    {"<=", GridFilterCondition::Op::LessEqual}, {">=", GridFilterCondition::Op::GreaterEqual},
    {"<>", GridFilterCondition::Op::NotEqual},  {"!=", GridFilterCondition::Op::NotEqual},
    {"=", GridFilterCondition::Op::Equal},      {"<", GridFilterCondition::Op::Less},
    {">", GridFilterCondition::Op::Greater},
};

// Used by describe for blank markers and non-text columns; text columns word their own operators.
QString operatorText(GridFilterCondition::Op op)
{
    switch (op) {
    case GridFilterCondition::Op::Contains: return QStringLiteral("contains");
    case GridFilterCondition::Op::Equal: return QStringLiteral("=");
    case GridFilterCondition::Op::NotEqual: return QStringLiteral("<>");
    case GridFilterCondition::Op::Less: return QStringLiteral("<");
    case GridFilterCondition::Op::LessEqual: return QStringLiteral("<=");
    case GridFilterCondition::Op::Greater: return QStringLiteral(">");
    case GridFilterCondition::Op::GreaterEqual: return QStringLiteral(">=");
    case GridFilterCondition::Op::Blank: return QStringLiteral("is blank");
    case GridFilterCondition::Op::NonBlank: return QStringLiteral("is not blank");
    }
    return QString();
}

// Rounds toward negative infinity, unlike integer division, which truncates toward zero. Example:
// floorTo(-1, 60000) has units 0 and a negative remainder, so units becomes -1 and the result is
// -60000; floorTo(59999, 60000) gives 0.
std::int64_t floorTo(std::int64_t msecs, std::int64_t unit)
{
    std::int64_t units = msecs / unit;
    if (msecs % unit < 0)
        --units;
    return units * unit;
}

// A date-time typed with hours and minutes but no seconds.
bool typedToTheMinute(const QString& text)
{
    // Any other count of colons makes parse compare to the millisecond.
    return text.count(QLatin1Char(':')) == 1;
}

std::string shownDigits(double x)
{
    char digits[32];
    // Formats x in general notation with kShownDigits significant digits; equal strings mean the
    // grid shows both doubles alike.
    const auto written = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::general, typedtext::kShownDigits);
    return std::string(digits, written.ptr);
}

// The doubles that the grid shows as it shows `x`: a few dozen on either side at most.
std::pair<double, double> shownAlike(double x)
{
    const std::string shown = shownDigits(x);
    double low = x;
    double high = x;
    // Steps one representable double at a time outward from x while the digits stay the same,
    // never past a finite value; the result is the closed range that equality treats as x.
    for (double next; std::isfinite(next = std::nextafter(low, -HUGE_VAL)) && shownDigits(next) == shown;)
        low = next;
    for (double next; std::isfinite(next = std::nextafter(high, HUGE_VAL)) && shownDigits(next) == shown;)
        high = next;
    return {low, high};
}

int order(std::int64_t x, std::int64_t wanted)
{
    return (x > wanted) - (x < wanted);
}

// The order of an integer and a real, exact where the integer has no double of its own.
int order(std::int64_t x, double wanted)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // 2^63 is exactly representable and lies above every int64, so such a wanted value is greater
    // than any x.
    if (wanted >= kTwoTo63)
        return -1;
    if (wanted < -kTwoTo63)
        return 1;
    // Compares x with the integer part first, which is exact; only on a tie does the fraction
    // decide. Example: x = 2 and wanted = 2.5 tie on 2, and whole < wanted gives -1; x = -2 and
    // wanted = -2.5 tie on -2 and give 1.
    const double whole = std::trunc(wanted);
    if (const int byWhole = order(x, static_cast<std::int64_t>(whole)); byWhole != 0)
        return byWhole;
    return (whole > wanted) - (whole < wanted);
}

// The caller decides equality, so Less and Greater exclude values counted as equal even when they
// differ, as floats inside the shown range do: with 0.1 typed, a stored value just below it but
// shown alike fails "<".
template <typename T>
bool compareWith(GridFilterCondition::Op op, T value, T wanted, bool equal)
{
    switch (op) {
    case GridFilterCondition::Op::Equal: return equal;
    case GridFilterCondition::Op::NotEqual: return !equal;
    case GridFilterCondition::Op::Less: return value < wanted && !equal;
    case GridFilterCondition::Op::LessEqual: return value < wanted || equal;
    case GridFilterCondition::Op::Greater: return value > wanted && !equal;
    case GridFilterCondition::Op::GreaterEqual: return value > wanted || equal;
    // apply does not pass these ops; they read as equality.
    case GridFilterCondition::Op::Contains:
    case GridFilterCondition::Op::Blank:
    case GridFilterCondition::Op::NonBlank: return equal;
    }
    return false;
}
}  // namespace

GridFilterCondition GridFilterCondition::parse(const QString& text, StorageClass storage, bool caseInsensitive)
{
    GridFilterCondition c;
    c.storage_ = storage;
    // The blank markers are recognised after trimming, on any column, before any operator or text
    // rule.
    if (const QString whole = text.trimmed(); whole == blanksText() || whole == nonBlanksText()) {
        c.op_ = whole == blanksText() ? Op::Blank : Op::NonBlank;
        c.active_ = true;
        return c;
    }
    if (storage == StorageClass::Text) {
        // Text is not trimmed, so leading and trailing spaces are part of what is looked for.
        const bool equal = text.startsWith(QLatin1Char('='));
        c.op_ = equal ? Op::Equal : Op::Contains;
        c.value_ = equal ? text.mid(1) : text;
        // No stored text holds a NUL; the folded copy has one after every value.
        c.valid_ = !text.contains(QChar(0));
        const QByteArray utf8 = c.value_.toUtf8();
        const GridTextFold fold(QLocale().collation(), caseInsensitive);
        if (equal) {
            c.needle_ = fold(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        } else {
            // gridlike::read resolves escapes and wildcards into the needle and reports whether a
            // wildcard remains, which selects pattern matching in apply.
            gridlike::Reading reading = gridlike::read(std::string_view(utf8.constData(), std::size_t(utf8.size())), fold);
            c.needle_ = std::move(reading.text);
            c.pattern_ = reading.pattern;
        }
        // An empty folded needle leaves the condition inactive, so every row stays.
        c.active_ = !c.needle_.empty();
        return c;
    }

    QString rest = text.trimmed();
    c.op_ = Op::Equal;
    // The first table entry the text starts with wins; with none, the op stays Equal.
    for (const OperatorText& o : kOperators) {
        if (rest.startsWith(QLatin1String(o.text))) {
            c.op_ = o.op;
            rest = rest.mid(qsizetype(qstrlen(o.text))).trimmed();
            break;
        }
    }
    c.value_ = rest;
    // An operator with nothing after it is inactive but still valid.
    c.active_ = !rest.isEmpty();
    if (!c.active_)
        return c;

    switch (storage) {
    case StorageClass::Integer:
        // A whole number compares exactly; "2.5" or "1e3" through the real.
        if (const auto v = typedInteger(rest)) {
            c.integer_ = *v;
            c.wholeNumber_ = true;
        } else if (const auto r = typedReal(rest)) {
            c.number_ = *r;
        } else {
            c.valid_ = false;
        }
        break;
    case StorageClass::Float:
        if (const auto v = typedReal(rest)) {
            c.number_ = *v;
            // Equality for floats becomes membership in this range of doubles.
            std::tie(c.shownLow_, c.shownHigh_) = shownAlike(*v);
        } else {
            c.valid_ = false;
        }
        break;
    case StorageClass::Date:
        if (const auto d = typedDate(rest))
            c.msecs_ = msecsFromDate(*d);
        else if (const auto infinite = infinityOf(rest))
            c.msecs_ = infinite->msecsSince1899();
        else
            c.valid_ = false;
        break;
    case StorageClass::DateTime:
        if (const auto d = typedDate(rest)) {
            c.msecs_ = msecsFromDate(*d);
            // A bare date on a date-time column compares by the whole day: apply floors each
            // stored value to its day before comparing.
            c.unit_ = kMsecsPerDay;
        } else if (const auto infinite = infinityOf(rest)) {
            c.msecs_ = infinite->msecsSince1899();
        } else if (const auto moment = typedDateTime(rest); moment && !moment->isInfinite()) {
            c.unit_ = typedToTheMinute(rest) ? kMsecsPerMinute : 1;
            // Floors the typed moment to the same unit apply floors rows to, so 10:30 matches
            // every stored time from 10:30:00.000 to 10:30:59.999.
            c.msecs_ = floorTo(moment->msecsSince1899(), c.unit_);
        } else {
            c.valid_ = false;
        }
        break;
    case StorageClass::Boolean:
        // A value that reads as null counts as invalid.
        if (const auto v = typedtext::read(rest, StorageClass::Boolean); v && !v->isNull())
            c.boolean_ = v->toBool();
        else
            c.valid_ = false;
        // Boolean columns know only = and <>; every other operator becomes equality.
        if (c.op_ != Op::NotEqual)
            c.op_ = Op::Equal;
        break;
    case StorageClass::Text:
        break;
    }
    return c;
}

QString GridFilterCondition::describe(const QString& header) const
{
    if (op_ == Op::Blank || op_ == Op::NonBlank)
        return header + QLatin1Char(' ') + operatorText(op_);
    if (storage_ == StorageClass::Text) {
        // Text conditions quote the value and say "like" when wildcards remain; other columns show
        // the operator and the value as typed.
        const QString op = op_ == Op::Equal ? QStringLiteral(" = '") : pattern_ ? QStringLiteral(" like '") : QStringLiteral(" contains '");
        return header + op + value_ + QLatin1Char('\'');
    }
    return header + QLatin1Char(' ') + operatorText(op_) + QLatin1Char(' ') + value_;
}

template <typename Compare>
void GridFilterCondition::keepWhere(const ColumnStore& column, std::vector<std::uint8_t>& pass, Compare compare) const
{
    const std::size_t n = pass.size();
    for (std::size_t row = 0; row < n; ++row) {
        // Null rows always fail, and rows already cleared are not tested again, so compare never
        // sees a null.
        if (pass[row] && (column.isNull(row) || !compare(row)))
            pass[row] = 0;
    }
}

void GridFilterCondition::apply(const ColumnStore& column, const GridTextKeys* keys, std::vector<std::uint8_t>& pass) const
{
    if (!active_)
        return;
    if (!valid_) {
        // A value that does not fit the column keeps no row.
        std::fill(pass.begin(), pass.end(), 0);
        return;
    }
    if (op_ == Op::Blank || op_ == Op::NonBlank) {
        const bool text = storage_ == StorageClass::Text;
        const std::uint8_t blank = op_ == Op::Blank;
        for (std::size_t row = 0; row < pass.size(); ++row) {
            // For text, an empty string counts as blank as well as null; a row whose blankness
            // differs from the op is cleared.
            if (pass[row] && (column.isNull(row) || (text && column.utf8(row).empty())) != blank)
                pass[row] = 0;
        }
        return;
    }
    switch (storage_) {
    case StorageClass::Text:
        if (op_ == Op::Equal)
            keepWhere(column, pass, [&](std::size_t row) { return keys->value(row) == needle_; });
        else if (pattern_)
            keepWhere(column, pass, [&](std::size_t row) { return gridlike::matches(keys->value(row), needle_); });
        else
            keys->keepContaining(needle_, pass);
        break;
    case StorageClass::Float:
        keepWhere(column, pass, [&](std::size_t row) {
            const double x = column.real(row);
            // Equality is membership in the shown range, while Less and Greater still compare with
            // number_ itself.
            return compareWith(op_, x, number_, x >= shownLow_ && x <= shownHigh_);
        });
        break;
    case StorageClass::Integer:
        keepWhere(column, pass, [&](std::size_t row) {
            const int o = wholeNumber_ ? order(column.integer(row), integer_) : order(column.integer(row), number_);
            // Reduces every op to the sign o against 0, so exact integer and real comparisons
            // share compareWith.
            return compareWith(op_, o, 0, o == 0);
        });
        break;
    case StorageClass::Date:
    case StorageClass::DateTime:
        keepWhere(column, pass, [&](std::size_t row) {
            // Date columns keep unit_ at 1, so stored values are compared as they are.
            const std::int64_t x = floorTo(column.msecs(row), unit_);
            return compareWith(op_, x, msecs_, x == msecs_);
        });
        break;
    case StorageClass::Boolean:
        keepWhere(column, pass, [&](std::size_t row) {
            const bool x = column.boolean(row);
            return compareWith(op_, x, boolean_, x == boolean_);
        });
        break;
    }
}

QString GridFilterCondition::placeholder(StorageClass storage)
{
    switch (storage) {
    case StorageClass::Text: return QStringLiteral("contains...");
    case StorageClass::Integer:
    case StorageClass::Float: return QStringLiteral("e.g. >=10");
    case StorageClass::Date:
    case StorageClass::DateTime: return QStringLiteral("e.g. <") + QDate(2025, 5, 1).toString(typedtext::fullYearDateFormat());
    // Boolean columns offer choices instead of typed text, so there is no placeholder.
    case StorageClass::Boolean: return QString();
    }
    return QString();
}

QString GridFilterCondition::hint(StorageClass storage)
{
    const QString blanks = QStringLiteral(" (Blanks) shows the rows without a value, (Non blanks) the others.");
    if (storage == StorageClass::Text)
        return QStringLiteral("Shows the rows that contain the typed text; with % (any run of characters) or _ (one character), "
                              "the rows whose whole value matches it. \\% and \\_ stand for % and _ themselves, \\\\ for \\. "
                              "Start with = for the rows whose whole value is the rest as typed.") + blanks;
    return QStringLiteral("Shows the rows equal to the typed value; start with =, <>, <, <=, > or >= to compare.") + blanks;
}

QString GridFilterCondition::blanksText()
{
    return QStringLiteral("(Blanks)");
}

QString GridFilterCondition::nonBlanksText()
{
    return QStringLiteral("(Non blanks)");
}

QString GridFilterCondition::equalsText(const QVariant& value, StorageClass storage)
{
    switch (storage) {
    // The leading = makes the value match whole, with any % or _ in it taken literally.
    case StorageClass::Text: return QLatin1Char('=') + value.toString();
    case StorageClass::Boolean: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case StorageClass::Integer:
    case StorageClass::Float: return typedtext::shown(value);
    case StorageClass::Date:
    case StorageClass::DateTime: break;
    }
    const Moment moment = momentOf(value).value_or(Moment());
    if (moment.isInfinite())
        return moment.infinityWord();
    const QString day = moment.date().toString(typedtext::fullYearDateFormat());
    if (storage == StorageClass::Date)
        return day;
    // Shown to the minute: compared to the minute. A wall time, whatever the zone skips.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(moment.msecsSince1899() - msecsFromDate(moment.date())));
    return day + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"));
}

QList<GridFilterCondition::Choice> GridFilterCondition::booleanChoices()
{
    // The "(any)" choice sets an empty text, which parse reads as inactive.
    return {{QStringLiteral("(any)"), QString()},
            {typedtext::shown(true), QStringLiteral("true")},
            {typedtext::shown(false), QStringLiteral("false")},
            {blanksText(), blanksText()},
            {nonBlanksText(), nonBlanksText()}};
}

bool GridFilterCondition::floatsShownAlike(double a, double b)
{
    // Floats shown alike differ by less than a unit of the 15th digit: most pairs are told
    // apart without writing their digits.
    if (a == b)
        return true;
    // NaN is alike only to NaN; a relative gap above 1e-13 settles the answer without formatting
    // either value.
    if (std::isnan(a) || std::isnan(b) || std::abs(a - b) > 1e-13 * std::max(std::abs(a), std::abs(b)))
        return std::isnan(a) && std::isnan(b);
    return shownDigits(a) == shownDigits(b);
}

std::int64_t GridFilterCondition::shownMinute(std::int64_t msecs)
{
    // Floored like the filter's minute unit, so a negative time goes to the earlier minute.
    return floorTo(msecs, kMsecsPerMinute);
}
