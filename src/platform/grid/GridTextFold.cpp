#include "grid/GridTextFold.h"

#include "app/Exception.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {
using Rules = GridTextFold::Rules;

void check(UErrorCode status)
{
    if (U_FAILURE(status))
        throw Exception(QStringLiteral("Cannot compare text: %1").arg(QString::fromLatin1(u_errorName(status))));
}

// Runs an ICU function that writes UTF-16 into `out`, again with more room when it asks.
template <typename Write>
void writeInto(std::u16string& out, Write write)
{
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = write(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(std::size_t(length));
            continue;
        }
        check(status);
        out.resize(std::size_t(length));
        return;
    }
}

const UNormalizer2* nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* instance = unorm2_getNFCInstance(&status);
    check(status);
    return instance;
}

const UNormalizer2* nfkc()
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* instance = unorm2_getNFKCInstance(&status);
    check(status);
    return instance;
}

std::u16string normalized(const UNormalizer2* form, const std::u16string& text)
{
    std::u16string out(text.size() + 4, u'\0');
    writeInto(out, [&](UChar* dest, int32_t room, UErrorCode* s) {
        return unorm2_normalize(form, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), dest, room, s);
    });
    return out;
}

// The characters to which the order gives no weight at all: format characters (soft
// hyphen, ZWJ, ZWNJ, direction marks), the combining grapheme joiner, variation selectors,
// and a few stretching signs such as the Arabic tatweel. The Hangul fillers are ignorable
// by Unicode but weighed by the order.
const USet* ignorables()
{
    static const USet* const set = [] {
        UErrorCode status = U_ZERO_ERROR;
        USet* s = uset_openPattern(u"[[[[:DI:][:Cf:]]-[\\u115F\\u1160\\u3164\\uFFA0]][\\u0640\\u07FA\\u180A\\u1CD3\\uFE73]]", -1, &status);
        check(status);
        uset_freeze(s);
        return s;
    }();
    return set;
}

// Drops the ignorable characters and makes every space a plain one (NFKC leaves the
// Ogham space mark), and under Romanian takes ş ţ as ș ț. Whether it dropped any.
bool weighedOnly(std::u16string& text, const Rules& rules)
{
    std::size_t to = 0;
    bool dropped = false;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t at = from;
        UChar32 c = 0;
        U16_NEXT(text.data(), from, text.size(), c);
        if (uset_contains(ignorables(), c)) {
            dropped = true;
            continue;
        }
        if (u_charType(c) == U_SPACE_SEPARATOR) {
            text[to++] = u' ';
        } else if (rules.romanian && (c == 0x015E || c == 0x015F)) {  // Ş ş
            text[to++] = char16_t(c - 0x015E + 0x0218);                  // Ș ș
        } else if (rules.romanian && (c == 0x0162 || c == 0x0163)) {  // Ţ ţ
            text[to++] = char16_t(c - 0x0162 + 0x021A);                  // Ț ț
        } else {
            while (at < from)
                text[to++] = text[at++];
        }
    }
    text.resize(to);
    return dropped;
}

// The whole rule, through ICU: the ignorable characters dropped, so that the letters on
// either side of one compose; compatibility forms (NFKC: ligatures split, every space a
// space); case folding and NFKC again (folding can decompose, as ǰ to j and a caron);
// then the Romanian letters, and what NFKC made ignorable dropped.
void appendThroughIcu(std::string& out, std::string_view utf8, const Rules& rules)
{
    std::u16string text(utf8.size() + 1, u'\0');
    writeInto(text, [&](UChar* dest, int32_t room, UErrorCode* s) {
        int32_t length = 0;
        u_strFromUTF8WithSub(dest, room, &length, utf8.data(), int32_t(utf8.size()), 0xFFFD, nullptr, s);
        return length;
    });
    weighedOnly(text, rules);
    text = normalized(nfkc(), text);
    if (rules.ignoreCase) {
        std::u16string folded(text.size() + 4, u'\0');
        const uint32_t options = rules.turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
        writeInto(folded, [&](UChar* dest, int32_t room, UErrorCode* s) {
            return u_strFoldCase(dest, room, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), options, s);
        });
        text = normalized(nfkc(), folded);
    }
    if (weighedOnly(text, rules))
        text = normalized(nfc(), text);
    const std::size_t at = out.size();
    out.resize(at + 3 * text.size());
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data() + at, int32_t(3 * text.size()), &length, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    check(status);
    out.resize(at + std::size_t(length));
}

// Below U+0300 no character composes with the next one, so each folds on its own: the
// folded form of each, made once per set of rules, lets Latin text skip most of ICU.
constexpr char32_t kTableEnd = 0x300;

struct Folded {
    std::uint8_t size = 0;
    char bytes[7] = {};
};
struct Table {
    std::array<Folded, kTableEnd> folded;
    std::size_t growth = 1;  // the most bytes a folded character takes per byte of its own
};

const Table& tableFor(const Rules& rules)
{
    static std::array<Table, 8> tables;
    static std::array<std::once_flag, 8> made;
    const std::size_t index = std::size_t(rules.ignoreCase) | std::size_t(rules.turkic) << 1 | std::size_t(rules.romanian) << 2;
    std::call_once(made[index], [&] {
        Table& table = tables[index];
        for (char32_t c = 0; c < kTableEnd; ++c) {
            char utf8[2];
            const std::size_t size = c < 0x80 ? 1 : 2;
            if (c < 0x80) {
                utf8[0] = char(c);
            } else {
                utf8[0] = char(0xC0 | (c >> 6));
                utf8[1] = char(0x80 | (c & 0x3F));
            }
            std::string folded;
            appendThroughIcu(folded, std::string_view(utf8, size), rules);
            Folded& entry = table.folded[c];
            entry.size = std::uint8_t(folded.size());
            std::memcpy(entry.bytes, folded.data(), folded.size());
            table.growth = std::max(table.growth, (folded.size() + size - 1) / size);
        }
    });
    return tables[index];
}

// Folds text whose characters all lie below U+0300 through the table; false, with `out`
// as it was, at the first character that does not.
bool appendThroughTable(std::string& out, std::string_view utf8, const Table& table, const Rules& rules)
{
    const std::size_t at = out.size();
    out.resize(at + table.growth * utf8.size() + sizeof Folded::bytes);  // room to copy whole entries
    char* to = out.data() + at;
    const auto* const start = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* from = start;
    const auto* const end = from + utf8.size();
    // Runs of ASCII without a Turkish I fold by arithmetic.
    const bool asciiRuns = !rules.turkic;
    const bool lower = rules.ignoreCase;
    while (from < end) {
        if (asciiRuns && lower) {
            for (; from < end && *from < 0x80; ++from, ++to)
                *to = char(unsigned(*from - 'A') < 26u ? *from + ('a' - 'A') : *from);
        } else if (asciiRuns) {
            for (; from < end && *from < 0x80; ++from, ++to)
                *to = char(*from);
        }
        if (from == end)
            break;
        char32_t c = *from;
        const bool twoBytes = from + 1 < end && (from[1] & 0xC0) == 0x80;
        if (c < 0x80) {
            ++from;
        } else if (c >= 0xC2 && c <= 0xCB && twoBytes) {
            c = (c & 0x1F) << 6 | (from[1] & 0x3F);
            from += 2;
        } else if ((c == 0xCC || c == 0xCD) && twoBytes && from > start && (from + 2 == end || from[2] < 0xCC)) {
            // A mark from U+0300 to U+036F between two letters below U+0300 (a value typed
            // decomposed) composes with the letter before it; where it does not into one
            // below U+0300, the whole value goes through ICU.
            const char32_t base = from[-1] < 0x80 ? from[-1] : char32_t(from[-2] & 0x1F) << 6 | (from[-1] & 0x3F);
            const UChar32 composite = unorm2_composePair(nfc(), UChar32(base), UChar32((c & 0x1F) << 6 | (from[1] & 0x3F)));
            if (composite < 0 || char32_t(composite) >= kTableEnd) {
                out.resize(at);
                return false;
            }
            to -= table.folded[base].size;
            c = char32_t(composite);
            from += 2;
        } else {
            out.resize(at);
            return false;
        }
        const Folded& folded = table.folded[c];
        std::memcpy(to, folded.bytes, sizeof folded.bytes);
        to += folded.size;
    }
    out.resize(std::size_t(to - out.data()));
    return true;
}

// Eight bytes at a time: this runs over every value of a column.
bool isAscii(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, text.data() + i, 8);
        if (bytes & 0x8080808080808080u)
            return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}
}  // namespace

GridTextFold::GridTextFold(const QLocale& locale, bool ignoreCase)
{
    rules_.ignoreCase = ignoreCase;
    rules_.turkic = ignoreCase && (locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani);
    rules_.romanian = locale.language() == QLocale::Romanian;
}

void GridTextFold::append(std::string& out, std::string_view utf8) const
{
    const std::size_t at = out.size();
    if (isAscii(utf8) && !(rules_.turkic && utf8.find('I') != std::string_view::npos)) {
        out.append(utf8);
        if (rules_.ignoreCase) {
            for (std::size_t i = at; i < out.size(); ++i) {
                const char c = out[i];
                if (c >= 'A' && c <= 'Z')
                    out[i] = char(c - 'A' + 'a');
            }
        }
        return;
    }
    if (!appendThroughTable(out, utf8, tableFor(rules_), rules_))
        appendThroughIcu(out, utf8, rules_);
}
