#pragma once
#include <locale.h>

// Switches this thread to the "C" number format for the lifetime of the object.
// libxlsxwriter prints numbers with printf, which follows the process locale: under a
// locale with a decimal comma it would write "0,5" into the workbook's XML.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t cLocale_;
    locale_t previous_;
};
