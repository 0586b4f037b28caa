#pragma once
#include "grid/GridStyleSheet.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// The colours and fonts a view paints with: those of its style sheet where the sheet sets
// them, the widget's own otherwise. A view without a sheet paints with its palette.
class GridStyles {
public:
    void setSheet(const GridTableViewStyleSheet* sheet) { sheet_ = sheet; }
    const GridTableViewStyleSheet* sheet() const { return sheet_; }

    using Element = GridStyle GridTableViewStyleSheet::Styles::*;
    const GridStyle& style(Element element) const;

    // Data rows: Content, with ContentEven or ContentOdd over it.
    QColor contentColor(int displayRow, const QPalette& palette) const;
    QColor contentTextColor(int displayRow, const QPalette& palette) const;
    QFont contentFont(const QFont& fallback) const;

    QColor color(Element element, const QColor& fallback) const;
    QColor textColor(Element element, const QColor& fallback) const;
    QFont font(Element element, const QFont& fallback) const;

private:
    const GridTableViewStyleSheet* sheet_ = nullptr;
};
