/*
 * Looks up one style of the sheet through a pointer to a member of its Styles. With no sheet, an
 * empty style makes every accessor return the fallback it is given.
 */
#include "grid/GridStyles.h"

namespace {
const GridStyle kNoStyle;
}

const GridStyle& GridStyles::style(Element element) const
{
    // For example, &Styles::Content selects styles.Content of the sheet.
    return sheet_ ? sheet_->styles.*element : kNoStyle;
}

QColor GridStyles::color(Element element, const QColor& fallback) const
{
    return style(element).color.value_or(fallback);
}

QColor GridStyles::textColor(Element element, const QColor& fallback) const
{
    return style(element).textColor.value_or(fallback);
}

QFont GridStyles::font(Element element, const QFont& fallback) const
{
    return style(element).font.value_or(fallback);
}

QFont GridStyles::contentFont(const QFont& fallback) const
{
    return font(&GridTableViewStyleSheet::Styles::Content, fallback);
}
