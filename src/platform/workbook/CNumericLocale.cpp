/*
 * Makes a copy of the global locale with only its number category set to "C", and installs it for
 * this thread while the object lives.
 */
#include "workbook/CNumericLocale.h"

#include "app/Exception.h"

namespace {

locale_t cNumericLocale()
{
    const locale_t base = duplocale(LC_GLOBAL_LOCALE);
    const locale_t result = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(0);
    // When newlocale fails, base is not consumed, so it is freed here.
    if (result == locale_t(0)) {
        if (base)
            freelocale(base);
        throw Exception(QStringLiteral("Cannot switch to the C number format."));
    }
    return result;
}

}  // namespace

CNumericLocale::CNumericLocale() : cLocale_(cNumericLocale()), previous_(uselocale(cLocale_)) {}

CNumericLocale::~CNumericLocale()
{
    // The previous locale goes back first, since a locale still in use must not be freed.
    uselocale(previous_);
    freelocale(cLocale_);
}
