#include "grid/GridLikePattern.h"

#include "grid/GridTextFold.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {
bool isWildcard(char c)
{
    return c == '%' || c == '_';
}

// The byte after the letter that starts at `at`, its combining marks included.
std::size_t nextLetter(std::string_view text, std::size_t at)
{
    do {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    } while (gridlike::continuesLetter(text, at));
    return at;
}
}  // namespace

namespace gridlike {

Reading read(std::string_view typed, const GridTextFold& fold)
{
    Reading reading;
    std::string plain;
    std::string literals;  // typed since the last wildcard, escapes removed
    // The wildcards are read before folding, so that a full-width ％, which folds to %, stays
    // a character to look for.
    const auto foldLiterals = [&] {
        const std::string folded = fold(literals);
        plain += folded;
        for (const char c : folded) {
            if (isWildcard(c) || c == '\\')
                reading.text += '\\';
            reading.text += c;
        }
        literals.clear();
    };
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c == '\\' && i + 1 < typed.size() && (isWildcard(typed[i + 1]) || typed[i + 1] == '\\')) {
            literals += typed[++i];
        } else if (isWildcard(c)) {
            foldLiterals();
            reading.pattern = true;
            reading.text += c;
        } else {
            literals += c;
        }
    }
    foldLiterals();
    if (!reading.pattern)
        reading.text = std::move(plain);
    return reading;
}

bool continuesLetter(std::string_view text, std::size_t at)
{
    // Nothing below U+0300, whose first byte is 0xCC, joins the letter before it.
    if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0xCC)
        return false;
    UChar32 c = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto i = int32_t(at);
    U8_NEXT(bytes, i, int32_t(text.size()), c);
    if (c < 0)
        return false;
    // The characters after which a grapheme cluster never breaks: combining marks,
    // spacing vowel signs, emoji modifiers.
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_SPACING_MARK:
    case U_GCB_ZWJ: return true;
    default: return false;
    }
}

// Greedy, going back only to the last "%": each "%" takes one more letter at a time. A
// wildcard never starts inside a letter.
bool matches(std::string_view text, std::string_view pattern)
{
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t afterPercent = kNone;  // pattern position after the last "%"
    std::size_t percentTakes = 0;      // where the text resumes when it is taken back
    while (t < text.size()) {
        const bool wildcard = p < pattern.size() && isWildcard(pattern[p]);
        const bool atLetter = t == 0 || !continuesLetter(text, t);
        if (wildcard && atLetter && pattern[p] == '%') {
            afterPercent = ++p;
            percentTakes = t;
            continue;
        }
        if (wildcard && atLetter) {
            t = nextLetter(text, t);
            ++p;
            continue;
        }
        const std::size_t literal = p < pattern.size() && pattern[p] == '\\' ? p + 1 : p;
        if (!wildcard && literal < pattern.size() && pattern[literal] == text[t]) {
            ++t;
            p = literal + 1;
        } else if (afterPercent != kNone) {
            percentTakes = nextLetter(text, percentTakes);
            t = percentTakes;
            p = afterPercent;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%')
        ++p;
    return p == pattern.size();
}

}  // namespace gridlike
