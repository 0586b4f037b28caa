/*
 * Turns typed text into a date or a moment by trying a list of patterns in turn: the locale's
 * short formats, some with seconds added, then fixed numeric forms. Each pattern is split by
 * tokensOf into field and literal tokens, and PatternReader matches the whole trimmed text against
 * them, filling a Parts. dateOf and microsOfDayOf then check the parts and build the value, and
 * the first pattern that both reads the text and yields a valid value wins. For a moment,
 * date-and-time patterns come first, then date alone, then time alone.
 */
#include "db/TypedDate.h"

#include "db/TypedNumber.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {
constexpr qint64 kMicrosPerSecond = 1000000;
// The date on which a time typed without a date is placed.
const QDate kTimeOfDayDate(1899, 12, 30);

// One element of a date or time pattern: a field ('d', 'M', 'y', 'h', 'H', 'm', 's', 'z',
// 'a' for AM/PM) written with `count` letters, or literal text.
struct Token {
    char16_t field = 0;
    int count = 0;
    QString literal;
};

// Splits a pattern into tokens, runs of one field letter becoming one token with their count, so
// "dd.MM.yyyy" gives d(2), literal ".", M(2), literal ".", y(4).
QList<Token> tokensOf(const QString& pattern)
{
    static const QString kFields = QStringLiteral("dMyhHmsz");
    const QString format = withAsciiDigits(pattern);  // without direction marks
    QList<Token> tokens;
    const auto addLiteral = [&](const QString& text) {
        if (!tokens.isEmpty() && tokens.back().field == 0)
            tokens.back().literal += text;
        else
            tokens.push_back(Token{0, 0, text});
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        // Text between quotes is literal; two quotes in a row give one quote, and a quote with no
        // closing one takes the rest of the pattern as literal.
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            addLiteral(stop == i + 1 ? QStringLiteral("'") : format.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (kFields.contains(c)) {
            qsizetype j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            tokens.push_back(Token{c.unicode(), int(j - i), QString()});
            i = j;
        } else if (c == u'a' || c == u'A') {
            const bool pair = i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P');
            tokens.push_back(Token{u'a', 1, QString()});
            i += pair ? 2 : 1;
        } else {
            addLiteral(QString(c));
            ++i;
        }
    }
    return tokens;
}

struct Parts {
    qint64 year = 0;
    int yearDigits = 0;
    bool negativeYear = false;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    qint64 micros = 0;
    int half = -1;  // 0 before noon, 1 after, -1 unsaid
    bool twelveHour = false;
};

// Reads `text` (ASCII digits, no direction marks, trimmed) as a whole against `tokens`.
class PatternReader {
public:
    // Only a reference to the text is kept, so the text must outlive the reader.
    explicit PatternReader(const QString& text) : text_(text) {}

    std::optional<Parts> read(const QList<Token>& tokens)
    {
        pos_ = 0;
        Parts parts;
        // The hour counts on a twelve-hour clock only when the pattern also has an AM/PM token.
        const bool twelveHour = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.field == u'a'; });
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            // When a 'z' token comes right after the seconds, the seconds do not take a separated
            // fraction of their own.
            const bool fractionFollows = i + 1 < tokens.size() && tokens[i + 1].field == u'z';
            if (!readToken(token, twelveHour, !fractionFollows, parts))
                return std::nullopt;
        }
        // Trailing spaces are allowed; anything else left over means the pattern does not fit.
        skipSpaces();
        if (pos_ != text_.size())
            return std::nullopt;
        return parts;
    }

private:
    bool readToken(const Token& token, bool twelveHour, bool fractionMayFollow, Parts& parts)
    {
        switch (token.field) {
        case 0: return readLiteral(token.literal);
        // A day name is only matched and dropped: the day of the month comes from a numeric field.
        case u'd': return token.count <= 2 ? readNumber(2, parts.day) : readName(dayNames()).has_value();
        case u'M':
            if (token.count <= 2)
                return readNumber(2, parts.month);
            if (const auto month = readName(monthNames())) {
                // The index is taken modulo 12, so a long, short or standalone name of March all
                // give 3.
                parts.month = *month % 12 + 1;
                return true;
            }
            return false;
        case u'y': return readYear(parts);
        case u'h':
            parts.twelveHour = twelveHour;
            return readNumber(2, parts.hour);
        case u'H': return readNumber(2, parts.hour);
        case u'm': return readNumber(2, parts.minute);
        // With no 'z' next, "12:30:45.5" reads 45 seconds and a fraction, while "12:30:45" reads
        // as well with no fraction.
        case u's': return readNumber(2, parts.second) && (!fractionMayFollow || readFraction(true, parts));
        case u'z': return readFraction(false, parts);
        case u'a':
            if (const auto half = readName(halfNames())) {
                parts.half = *half % 2;
                return true;
            }
            return false;
        }
        return false;
    }

    void skipSpaces()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    // A space in the pattern stands for any run of spaces, or none; other characters are
    // matched in any letter case.
    bool readLiteral(const QString& literal)
    {
        for (const QChar c : literal) {
            if (c.isSpace()) {
                skipSpaces();
            } else if (pos_ < text_.size() && text_[pos_].toCaseFolded() == c.toCaseFolded()) {
                ++pos_;
            } else {
                return false;
            }
        }
        return true;
    }

    int readDigits(int most, qint64& value)
    {
        int count = 0;
        value = 0;
        // Reading is greedy up to `most` digits, whatever the count of letters in the pattern, so
        // "d" reads "7" and "17" alike.
        while (count < most && pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
            value = value * 10 + (text_[pos_].unicode() - u'0');
            ++pos_;
            ++count;
        }
        return count;
    }

    bool readNumber(int most, int& field)
    {
        qint64 value = 0;
        if (readDigits(most, value) == 0)
            return false;
        field = int(value);
        return true;
    }

    // A minus is read so that a year before 1 can be named as such; five digits at most,
    // well within the days that a Moment holds.
    bool readYear(Parts& parts)
    {
        // Both the ASCII hyphen and the Unicode minus sign mark a negative year.
        if (pos_ < text_.size() && (text_[pos_] == u'-' || text_[pos_] == QChar(0x2212))) {
            parts.negativeYear = true;
            ++pos_;
        }
        parts.yearDigits = readDigits(5, parts.year);
        return parts.yearDigits > 0;
    }

    // Up to six digits of a second's fraction, after "." or "," unless the pattern holds
    // the fraction's own field.
    bool readFraction(bool afterSeparator, Parts& parts)
    {
        if (afterSeparator) {
            const bool separated = pos_ + 1 < text_.size() && (text_[pos_] == u'.' || text_[pos_] == u',')
                                   && text_[pos_ + 1] >= u'0' && text_[pos_ + 1] <= u'9';
            if (!separated)
                return true;
            ++pos_;
        }
        qint64 digits = 0;
        const int count = readDigits(6, digits);
        if (count == 0)
            return false;
        // The digits are scaled to microseconds: "5" becomes 500000 and "123" becomes 123000.
        for (int i = count; i < 6; ++i)
            digits *= 10;
        parts.micros = digits;
        return true;
    }

    // The index of the longest name that the text goes on with, in any letter case.
    std::optional<int> readName(const QStringList& names)
    {
        // When no name fits, `longest` stays 0 and the position does not move.
        std::optional<int> found;
        qsizetype longest = 0;
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            if (name.size() > longest && text_.mid(pos_, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                found = i;
                longest = name.size();
            }
        }
        pos_ += longest;
        return found;
    }

    // Twelve months to each form, so that the index modulo 12 is the month less one.
    static QStringList monthNames()
    {
        // Order is long names, long standalone, short names, short standalone, twelve each, which
        // keeps index modulo 12 equal to the month less one.
        const QLocale locale;
        QStringList names;
        for (const auto form : {QLocale::LongFormat, QLocale::ShortFormat}) {
            for (int month = 1; month <= 12; ++month)
                names << locale.monthName(month, form);
            for (int month = 1; month <= 12; ++month)
                names << locale.standaloneMonthName(month, form);
        }
        return names;
    }

    static QStringList dayNames()
    {
        const QLocale locale;
        QStringList names;
        for (const auto form : {QLocale::LongFormat, QLocale::ShortFormat}) {
            // Each day's name and its standalone form alternate; only a match is needed, not which
            // day.
            for (int day = 1; day <= 7; ++day)
                names << locale.dayName(day, form) << locale.standaloneDayName(day, form);
        }
        return names;
    }

    // Before noon at even indexes, after noon at odd ones.
    static QStringList halfNames()
    {
        const QLocale locale;
        return {locale.amText(), locale.pmText(), QStringLiteral("AM"), QStringLiteral("PM")};
    }

    const QString& text_;
    qsizetype pos_ = 0;
};

// The pattern with seconds after its minutes, written with the separator before the
// minutes ("h:mm AP" gives "h:mm:ss AP"); empty when it has seconds or no such separator.
QString withSeconds(const QString& pattern)
{
    const qsizetype last = pattern.lastIndexOf(u'm');
    if (last < 0 || pattern.contains(u's'))
        return QString();
    qsizetype first = last;
    while (first > 0 && pattern[first - 1] == u'm')
        --first;
    // The minutes must follow a ':' or '.', which is copied to stand before the seconds.
    if (first == 0 || (pattern[first - 1] != u':' && pattern[first - 1] != u'.'))
        return QString();
    return pattern.left(last + 1) + pattern[first - 1] + QStringLiteral("ss") + pattern.mid(last + 1);
}

// Order matters: the locale's own form is tried before the ISO and dotted forms.
QStringList datePatterns()
{
    return {QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd"), QStringLiteral("d.M.yyyy")};
}

QStringList timePatterns()
{
    const QString shortTime = QLocale().timeFormat(QLocale::ShortFormat);
    // The locale's short time with seconds comes before the fixed 24-hour forms; an empty
    // withSeconds result is removed below.
    QStringList patterns{shortTime, withSeconds(shortTime), QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")};
    patterns.removeAll(QString());
    return patterns;
}

QStringList dateTimePatterns()
{
    const QString shortDateTime = QLocale().dateTimeFormat(QLocale::ShortFormat);
    QStringList patterns{shortDateTime, withSeconds(shortDateTime)};
    for (const QString& date : datePatterns()) {
        for (const QString& time : timePatterns())
            patterns << date + QLatin1Char(' ') + time;
    }
    // The ISO forms with 'T' between date and time.
    patterns << QStringLiteral("yyyy-MM-dd'T'H:mm:ss") << QStringLiteral("yyyy-MM-dd'T'H:mm");
    patterns.removeAll(QString());
    return patterns;
}

std::optional<QDate> dateOf(const Parts& parts, DateRefusal& problem)
{
    // A negative year is refused with a reason; other invalid dates are refused with none.
    if (parts.negativeYear) {
        problem = DateRefusal::BeforeYearOne;
        return std::nullopt;
    }
    // One or two digits are read as a year of this century: "24" gives 2024, "5" gives 2005, while
    // "0024" gives year 24.
    const qint64 year = parts.yearDigits <= 2 ? 2000 + parts.year : parts.year;
    const QDate date(int(year), parts.month, parts.day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<qint64> microsOfDayOf(const Parts& parts)
{
    int hour = parts.hour;
    if (parts.twelveHour) {
        if (parts.half < 0 || hour < 1 || hour > 12)
            return std::nullopt;
        // Twelve maps to zero before adding the half: 12 AM gives 0, 12 PM gives 12, 3 PM gives
        // 15.
        hour = hour % 12 + 12 * parts.half;
    }
    if (hour > 23 || parts.minute > 59 || parts.second > 59)
        return std::nullopt;
    // For 13:05:07.25 this is (13·3600 + 5·60 + 7)·1000000 + 250000 = 47107250000.
    return (qint64(hour) * 3600 + parts.minute * 60 + parts.second) * kMicrosPerSecond + parts.micros;
}

// The first pattern that reads `text` and gives a value; `problem` says why none did.
template <typename T>
std::optional<T> readBy(const QStringList& patterns, const QString& text, DateRefusal& problem,
                        const std::function<std::optional<T>(const Parts&, DateRefusal&)>& valueOf)
{
    // Digits of other scripts become ASCII before matching, so the reader only has to deal with 0
    // to 9.
    const QString plain = withAsciiDigits(text).trimmed();
    PatternReader reader(plain);
    for (const QString& pattern : patterns) {
        // A pattern that reads the text but gives an invalid value does not end the search; the
        // next pattern is tried.
        if (const auto parts = reader.read(tokensOf(pattern))) {
            if (auto value = valueOf(*parts, problem))
                return value;
        }
    }
    return std::nullopt;
}

std::optional<Moment> readDateAndTime(const QString& text, DateRefusal& problem)
{
    // A text that infinityOf accepts is returned before any pattern is tried.
    if (const auto infinite = infinityOf(text))
        return infinite;
    const auto dateAndTime = readBy<Moment>(dateTimePatterns(), text, problem, [](const Parts& parts, DateRefusal& why) -> std::optional<Moment> {
        const auto date = dateOf(parts, why);
        const auto micros = microsOfDayOf(parts);
        if (!date || !micros)
            return std::nullopt;
        return Moment{Moment::fromDate(*date).micros + *micros};
    });
    if (dateAndTime)
        return dateAndTime;
    // A date alone gives the moment at the start of that day.
    if (const auto date = readBy<QDate>(datePatterns(), text, problem, dateOf))
        return Moment::fromDate(*date);
    // A time alone is placed on kTimeOfDayDate.
    return readBy<Moment>(timePatterns(), text, problem, [](const Parts& parts, DateRefusal&) -> std::optional<Moment> {
        const auto micros = microsOfDayOf(parts);
        if (!micros)
            return std::nullopt;
        return Moment{Moment::fromDate(kTimeOfDayDate).micros + *micros};
    });
}

}  // namespace

// Only date patterns are tried; `why` may be null, and is set to None when nothing gave a reason.
std::optional<QDate> typedDate(const QString& text, DateRefusal* why)
{
    DateRefusal refusal = DateRefusal::None;
    const auto date = readBy<QDate>(datePatterns(), text, refusal, dateOf);
    if (why)
        *why = refusal;
    return date;
}

// Accepts whatever readDateAndTime does, date and time, date alone or time alone; `why` may be
// null.
std::optional<Moment> typedDateTime(const QString& text, DateRefusal* why)
{
    DateRefusal refusal = DateRefusal::None;
    const auto moment = readDateAndTime(text, refusal);
    if (why)
        *why = refusal;
    return moment;
}
