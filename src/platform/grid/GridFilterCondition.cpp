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
    }
    return QString();
}

std::int64_t dayOf(std::int64_t msecs)
{
    std::int64_t day = msecs / kMsecsPerDay;
    if (msecs % kMsecsPerDay < 0)
        --day;
    return day * kMsecsPerDay;
}

std::string shownDigits(double x)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::general, typedtext::kShownDigits);
    return std::string(digits, written.ptr);
}

// The doubles that the grid shows as it shows `x`: a few dozen on either side at most.
std::pair<double, double> shownAlike(double x)
{
    const std::string shown = shownDigits(x);
    double low = x;
    double high = x;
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
    if (wanted >= kTwoTo63)
        return -1;
    if (wanted < -kTwoTo63)
        return 1;
    const double whole = std::trunc(wanted);
    if (const int byWhole = order(x, static_cast<std::int64_t>(whole)); byWhole != 0)
        return byWhole;
    return (whole > wanted) - (whole < wanted);
}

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
    case GridFilterCondition::Op::Contains: return equal;
    }
    return false;
}
}  // namespace

GridFilterCondition GridFilterCondition::parse(const QString& text, StorageClass storage, bool caseInsensitive)
{
    GridFilterCondition c;
    c.storage_ = storage;
    if (storage == StorageClass::Text) {
        c.op_ = Op::Contains;
        c.value_ = text;
        // No stored text holds a NUL; the folded copy has one after every value.
        c.valid_ = !text.contains(QChar(0));
        const QByteArray utf8 = text.toUtf8();
        const GridTextFold fold(QLocale().collation(), caseInsensitive);
        gridlike::Reading reading = gridlike::read(std::string_view(utf8.constData(), std::size_t(utf8.size())), fold);
        c.needle_ = std::move(reading.text);
        c.pattern_ = reading.pattern;
        c.active_ = !c.needle_.empty();
        return c;
    }

    QString rest = text.trimmed();
    c.op_ = Op::Equal;
    for (const OperatorText& o : kOperators) {
        if (rest.startsWith(QLatin1String(o.text))) {
            c.op_ = o.op;
            rest = rest.mid(qsizetype(qstrlen(o.text))).trimmed();
            break;
        }
    }
    c.value_ = rest;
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
            std::tie(c.shownLow_, c.shownHigh_) = shownAlike(*v);
        } else {
            c.valid_ = false;
        }
        break;
    case StorageClass::Date:
        if (const auto d = typedDate(rest))
            c.msecs_ = msecsFromDate(*d);
        else
            c.valid_ = false;
        break;
    case StorageClass::DateTime:
        if (const auto d = typedDate(rest)) {
            c.msecs_ = msecsFromDate(*d);
            c.dayOnly_ = true;
        } else if (const auto moment = typedDateTime(rest); moment && !moment->isInfinite()) {
            c.msecs_ = moment->msecsSince1899();
        } else {
            c.valid_ = false;
        }
        break;
    case StorageClass::Boolean:
        if (const auto v = typedtext::read(rest, StorageClass::Boolean); v && !v->isNull())
            c.boolean_ = v->toBool();
        else
            c.valid_ = false;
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
    if (storage_ == StorageClass::Text)
        return header + (pattern_ ? QStringLiteral(" like '") : QStringLiteral(" contains '")) + value_ + QLatin1Char('\'');
    return header + QLatin1Char(' ') + operatorText(op_) + QLatin1Char(' ') + value_;
}

template <typename Compare>
void GridFilterCondition::keepWhere(const ColumnStore& column, std::vector<std::uint8_t>& pass, Compare compare) const
{
    const std::size_t n = pass.size();
    for (std::size_t row = 0; row < n; ++row) {
        if (pass[row] && (column.isNull(row) || !compare(row)))
            pass[row] = 0;
    }
}

void GridFilterCondition::apply(const ColumnStore& column, const GridTextKeys* keys, std::vector<std::uint8_t>& pass) const
{
    if (!active_)
        return;
    if (!valid_) {
        std::fill(pass.begin(), pass.end(), 0);
        return;
    }
    switch (storage_) {
    case StorageClass::Text:
        if (pattern_)
            keepWhere(column, pass, [&](std::size_t row) { return gridlike::matches(keys->value(row), needle_); });
        else
            keys->keepContaining(needle_, pass);
        break;
    case StorageClass::Float:
        keepWhere(column, pass, [&](std::size_t row) {
            const double x = column.real(row);
            return compareWith(op_, x, number_, x >= shownLow_ && x <= shownHigh_);
        });
        break;
    case StorageClass::Integer:
        keepWhere(column, pass, [&](std::size_t row) {
            const int o = wholeNumber_ ? order(column.integer(row), integer_) : order(column.integer(row), number_);
            return compareWith(op_, o, 0, o == 0);
        });
        break;
    case StorageClass::Date:
    case StorageClass::DateTime:
        keepWhere(column, pass, [&](std::size_t row) {
            const std::int64_t x = dayOnly_ ? dayOf(column.msecs(row)) : column.msecs(row);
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
    case StorageClass::Boolean: return QString();
    }
    return QString();
}

QString GridFilterCondition::hint(StorageClass storage)
{
    if (storage == StorageClass::Text)
        return QStringLiteral("Shows the rows that contain the typed text; with % (any run of characters) or _ (one character), "
                              "the rows whose whole value matches it. \\% and \\_ stand for % and _ themselves, \\\\ for \\.");
    return QStringLiteral("Shows the rows equal to the typed value; start with =, <>, <, <=, > or >= to compare.");
}
