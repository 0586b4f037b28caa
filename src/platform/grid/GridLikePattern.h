#pragma once
#include <string>
#include <string_view>

class GridTextFold;

// A filter text as SQL's LIKE reads it: "%" stands for any run of letters, "_" for one
// letter with its combining marks, "\" makes the "%", "_" or "\" after it stand for
// itself; every other character stands for itself. Text matches letter by letter: a
// letter is never split from the marks that follow it.
namespace gridlike {

struct Reading {
    // A pattern: every "\" in it is followed by the character it makes literal. Plain
    // text: the characters to look for, escapes removed.
    std::string text;
    bool pattern = false;  // an unescaped "%" or "_" is in it
};
// Reads typed UTF-8, its characters folded as the values they are matched against.
Reading read(std::string_view typed, const GridTextFold& fold);

// Whether the whole UTF-8 value matches the pattern of a Reading.
bool matches(std::string_view text, std::string_view pattern);

// Whether a character that belongs to the letter before it starts at `at` (a combining
// mark, a spacing vowel sign): a letter, a grapheme cluster, does not end before it.
bool continuesLetter(std::string_view text, std::size_t at);

}  // namespace gridlike
