#pragma once
#include <QLocale>

#include <string>
#include <string_view>
#include <vector>

struct UCollator;

// Orders text as a language does, through ICU sort keys: comparing two keys byte by byte
// (memcmp) orders their texts. Letter case is ignored, accents are not, so the key of
// "tei" equals that of "Tei" but not that of "țel"; canonically equivalent texts (a
// composed letter, or its base and combining mark) have one key.
class GridCollator {
public:
    explicit GridCollator(const QLocale& locale);
    ~GridCollator();
    GridCollator(const GridCollator&) = delete;
    GridCollator& operator=(const GridCollator&) = delete;

    // Whether the language orders text; the C and POSIX locales keep the byte order.
    static bool orders(const QLocale& locale);

    // Appends the key of a UTF-8 text, ending with its NUL byte (the only NUL in it).
    void appendKey(std::string& out, std::string_view utf8);

private:
    UCollator* collator_ = nullptr;
    std::vector<char16_t> utf16_;
};
