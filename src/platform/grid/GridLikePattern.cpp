#include "grid/GridLikePattern.h"

namespace {
// The byte after the UTF-8 character that starts at `at`.
std::size_t nextCharacter(std::string_view text, std::size_t at)
{
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}
}  // namespace

namespace gridlike {

bool hasWildcard(std::string_view pattern)
{
    return pattern.find_first_of("%_") != std::string_view::npos;
}

// Greedy, going back only to the last "%": each "%" takes one more character at a time.
bool matches(std::string_view text, std::string_view pattern)
{
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t afterPercent = kNone;  // pattern position after the last "%"
    std::size_t percentTakes = 0;      // where the text resumes when it is taken back
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            afterPercent = ++p;
            percentTakes = t;
        } else if (p < pattern.size() && pattern[p] == '_') {
            t = nextCharacter(text, t);
            ++p;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++t;
            ++p;
        } else if (afterPercent != kNone) {
            percentTakes = nextCharacter(text, percentTakes);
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
