#include "db/TypedNumber.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace {
// Left-to-right, right-to-left and Arabic letter marks, embeddings and isolates: some
// locales put them around a sign, and they do not change what the number is.
bool isDirectionMark(char32_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The one character that the locale writes for a sign or for the decimal point; 0 when
// it writes more than one.
char32_t symbolOf(const QString& text)
{
    const QList<uint> characters = withAsciiDigits(text).toUcs4();
    return characters.size() == 1 ? char32_t(characters.front()) : 0;
}

bool groupsWithPoints(const QLocale& locale)
{
    return symbolOf(locale.groupSeparator()) == U'.';
}

// The number in the C locale's form ("-1.5e-7"), or an empty text when the typed one
// holds a character that no number is written with.
std::string plainNumber(const QString& typed)
{
    const QLocale locale;
    QString text = withAsciiDigits(typed.trimmed());
    // "E", "×10^", "اس" or the Cyrillic "Е", as the locale writes it.
    text.replace(withAsciiDigits(locale.exponential()), QStringLiteral("e"), Qt::CaseInsensitive);
    const char32_t minus = symbolOf(locale.negativeSign());
    const char32_t plus = symbolOf(locale.positiveSign());
    const char32_t point = symbolOf(locale.decimalPoint());
    const bool pointGroups = groupsWithPoints(locale);
    std::string plain;
    for (const char32_t c : text.toUcs4()) {
        if (c >= '0' && c <= '9')
            plain += char(c);
        else if (c == '-' || c == U'\u2212' || c == minus)
            plain += '-';
        else if (c == '+' || c == plus)
            plain += '+';
        else if (c == point || (c == '.' && !pointGroups))
            plain += '.';
        else if (c == 'e' || c == 'E')
            plain += 'e';
        else
            return std::string();
    }
    return plain;
}

// The plain number without the "+" that std::from_chars does not read.
std::string_view withoutPlus(const std::string& plain)
{
    std::string_view text = plain;
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

int significantDigits(std::string_view text)
{
    int digits = 0;
    for (const char c : text.substr(0, text.find('e'))) {
        if ((c >= '1' && c <= '9') || (c == '0' && digits > 0))
            ++digits;
    }
    return std::clamp(digits, 1, 25);
}

// A text beyond the largest double that is the largest double rounded to the digits
// typed (as 1.79769313486232E+308 shows it to 15 digits) reads as the largest double.
std::optional<double> largestRoundedTo(std::string_view text)
{
    long double wide = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !(std::fabs(wide) > DBL_MAX))
        return std::nullopt;
    char rounded[48];
    const auto written = std::to_chars(rounded, rounded + sizeof rounded, DBL_MAX, std::chars_format::scientific, significantDigits(text) - 1);
    long double largest = 0;
    std::from_chars(rounded, written.ptr, largest, std::chars_format::general);
    if (std::fabs(wide) > largest)
        return std::nullopt;
    return wide < 0 ? -DBL_MAX : DBL_MAX;
}
}  // namespace

QString withAsciiDigits(const QString& text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (isDirectionMark(c))
            continue;
        if (QChar::isDigit(c))
            out += QChar(u'0' + QChar::digitValue(c));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

std::optional<double> typedReal(const QString& text)
{
    const std::string plain = plainNumber(text);
    const std::string_view number = withoutPlus(plain);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (end != number.data() + number.size() || number.empty())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return largestRoundedTo(number);
    if (error != std::errc())
        return std::nullopt;
    return value;  // finite: no "inf" or "nan" passes plainNumber
}

std::optional<qint64> typedInteger(const QString& text)
{
    const std::string plain = plainNumber(text);
    const std::string_view number = withoutPlus(plain);
    if (number.empty() || number.find_first_of(".e") != std::string_view::npos)
        return std::nullopt;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

QStringList pointReadings(const QString& text)
{
    const QLocale locale;
    if (!groupsWithPoints(locale) || !text.contains(QLatin1Char('.')))
        return {};
    return {QString(text).remove(QLatin1Char('.')), QString(text).replace(QLatin1Char('.'), locale.decimalPoint())};
}
