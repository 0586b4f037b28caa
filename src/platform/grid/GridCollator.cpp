#include "grid/GridCollator.h"

#include "app/Exception.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace {
void check(UErrorCode status, const QLocale& locale)
{
    if (U_FAILURE(status))
        throw Exception(QStringLiteral("Cannot order text in the language %1: %2").arg(locale.name(), QString::fromLatin1(u_errorName(status))));
}
}  // namespace

GridCollator::GridCollator(const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open(locale.name().toLatin1().constData(), &status);
    check(status, locale);
    ucol_setStrength(collator_, UCOL_SECONDARY);
    // A letter typed as a base and a combining mark orders as the composed one.
    ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    check(status, locale);
}

GridCollator::~GridCollator()
{
    ucol_close(collator_);
}

bool GridCollator::orders(const QLocale& locale)
{
    return locale.language() != QLocale::C;
}

void GridCollator::appendKey(std::string& out, std::string_view utf8)
{
    if (utf16_.size() <= utf8.size())
        utf16_.resize(utf8.size() + 1);  // never more UTF-16 units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16_.data(), int32_t(utf16_.size()), &length, utf8.data(), int32_t(utf8.size()), 0xFFFD, nullptr, &status);
    const std::size_t at = out.size();
    // A key is rarely longer than a few bytes per character; a longer one is asked again.
    std::size_t room = 3 * std::size_t(length) + 8;
    for (;;) {
        out.resize(at + room);
        const auto* text = reinterpret_cast<const UChar*>(utf16_.data());
        const std::size_t needed = std::size_t(ucol_getSortKey(collator_, text, length, reinterpret_cast<uint8_t*>(out.data() + at), int32_t(room)));
        if (needed == 0)
            throw Exception(QStringLiteral("Cannot order the text \"%1\"").arg(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
        if (needed <= room) {
            out.resize(at + needed);
            return;
        }
        room = needed;
    }
}
