#pragma once
#include <string_view>

// A filter pattern as in SQL's LIKE, matched against a whole UTF-8 value: "%" stands for
// any run of characters, "_" for one character, every other character for itself.
namespace gridlike {
bool hasWildcard(std::string_view pattern);
bool matches(std::string_view text, std::string_view pattern);
}  // namespace gridlike
