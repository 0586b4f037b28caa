#pragma once
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// One style of a grid element: each value is optional and, when absent, the grid's own
// default applies.
struct GridStyle {
    std::optional<QColor> color;      // background
    std::optional<QColor> textColor;
    std::optional<QFont> font;
};

// The colours and fonts of a table view, one style per element. A data module holds the
// sheet; every view that names it paints with it.
struct GridTableViewStyleSheet {
    QString caption;
    bool builtIn = false;
    struct Styles {
        GridStyle Background;   // the area without rows
        GridStyle Content;      // data cells
        GridStyle ContentEven;  // data rows 0, 2, 4, ... over Content
        GridStyle ContentOdd;   // data rows 1, 3, 5, ... over Content
        GridStyle FilterBox;
        GridStyle IncSearch;
        GridStyle Footer;
        GridStyle Group;        // group rows
        GridStyle GroupByBox;
        GridStyle Header;
        GridStyle Inactive;     // selected rows while the view has no focus
        GridStyle Indicator;
        GridStyle Preview;
        GridStyle Selection;    // selected rows
    } styles;
};
