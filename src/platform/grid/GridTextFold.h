#pragma once
#include <QLocale>

#include <string>
#include <string_view>

// UTF-8 text in the form in which the filter compares it, so that it finds what the order
// of the language takes as the same text: the characters the order ignores dropped (soft
// hyphen, zero-width joiners, the combining grapheme joiner); compatibility forms taken as
// their plain letters (NFKC: every space a space, ligatures split); letter case folded,
// by the Turkish rules for the dotted and dotless i under Turkish and Azerbaijani; and
// under Romanian, the s and t with a cedilla taken as the ones with a comma below. The
// stored values and the typed text are folded alike, so that a keystroke in the filter
// row stays one byte search.
class GridTextFold {
public:
    GridTextFold(const QLocale& locale, bool ignoreCase);

    void append(std::string& out, std::string_view utf8) const;
    // The most room that append() takes beyond the end of `out`, for a moment, for a value
    // of `bytes` bytes: a three-byte character may become eighteen (U+FDFA), each held as
    // up to three bytes.
    static std::size_t workingRoom(std::size_t bytes) { return 18 * bytes + 16; }
    std::string operator()(std::string_view utf8) const
    {
        std::string out;
        append(out, utf8);
        return out;
    }

    struct Rules {
        bool ignoreCase = true;
        bool turkic = false;    // I folds to dotless ı, İ to i
        bool romanian = false;  // ş ţ are ș ț
    };

private:
    Rules rules_;
};
