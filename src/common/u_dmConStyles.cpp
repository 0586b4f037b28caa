// cxStyleRepository1: the fourteen styles of the grid style sheet that every grid view takes.
#include "u_dmCon.h"

#include "widgets/Appearance.h"

namespace {
// Builds one style. The background colour is always set. Text colour and font are set only when
// given; otherwise they keep GridStyle's defaults. Any font set here is MS Sans Serif at size 11
// in the given style.
GridStyle style(int color, std::optional<int> textColor = std::nullopt, std::optional<FontStyle> font = std::nullopt)
{
    GridStyle s;
    s.color = fromWindowsColor(color);
    if (textColor)
        s.textColor = fromWindowsColor(*textColor);
    if (font)
        s.font = makeFont(QStringLiteral("MS Sans Serif"), 11, *font);
    return s;
}

// Colour numbers in the form fromWindowsColor takes, like the unnamed numbers passed in
// createStyleSheet.
constexpr int clBlack = 0x000000;
constexpr int clWhite = 0xFFFFFF;
constexpr int clNavy = 0x800000;
constexpr int clCream = 0xF0FBFF;
}  // namespace

// Fills the member sheet in place and marks it built in. Grids are given its address, so they see
// these styles once this has run.
void TdmCon::createStyleSheet()
{
    GridTableViewStyleSheet& sheet = GridTableViewStyleSheetDevExpress;
    sheet.caption = QStringLiteral("DevExpress");
    sheet.builtIn = true;
    // The trailing comments name the style each entry stands for. Footer and Preview share the
    // same settings, as do Inactive and Indicator.
    sheet.styles.Background = style(clCream);                                    // cxStyle1
    sheet.styles.Content = style(16247513, clBlack, FontStyle::Regular);         // cxStyle2
    sheet.styles.ContentEven = style(16247513, clBlack);                         // cxStyle3
    sheet.styles.ContentOdd = style(16511978, clBlack);                          // cxStyle4
    sheet.styles.FilterBox = style(14811135, clBlack);                           // cxStyle5
    sheet.styles.IncSearch = style(4707838, clBlack);                            // cxStyle11
    sheet.styles.Footer = style(14811135, clNavy, FontStyle::Bold);              // cxStyle6
    sheet.styles.Group = style(14872561);                                        // cxStyle7
    sheet.styles.GroupByBox = style(4707838, clBlack);                           // cxStyle8
    sheet.styles.Header = style(12937777, clWhite, FontStyle::Bold);             // cxStyle9
    sheet.styles.Inactive = style(15451300);                                     // cxStyle10
    sheet.styles.Indicator = style(15451300);                                    // cxStyle12
    sheet.styles.Preview = style(14811135, clNavy, FontStyle::Bold);             // cxStyle13
    sheet.styles.Selection = style(12937777, clWhite);                           // cxStyle14
}
