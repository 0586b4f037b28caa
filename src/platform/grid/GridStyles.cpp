#include "grid/GridStyles.h"

namespace {
const GridStyle kNoStyle;
}

const GridStyle& GridStyles::style(Element element) const
{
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

QColor GridStyles::contentColor(int displayRow, const QPalette& palette) const
{
    const Element parity = displayRow % 2 == 0 ? &GridTableViewStyleSheet::Styles::ContentEven
                                               : &GridTableViewStyleSheet::Styles::ContentOdd;
    return color(parity, color(&GridTableViewStyleSheet::Styles::Content, palette.color(QPalette::Base)));
}

QColor GridStyles::contentTextColor(int displayRow, const QPalette& palette) const
{
    const Element parity = displayRow % 2 == 0 ? &GridTableViewStyleSheet::Styles::ContentEven
                                               : &GridTableViewStyleSheet::Styles::ContentOdd;
    return textColor(parity, textColor(&GridTableViewStyleSheet::Styles::Content, palette.color(QPalette::Text)));
}

QFont GridStyles::contentFont(const QFont& fallback) const
{
    return font(&GridTableViewStyleSheet::Styles::Content, fallback);
}
