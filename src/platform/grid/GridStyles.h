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
    // The widget's own colours, for what the sheet does not set.
    void setPalette(const QPalette& palette) { palette_ = palette; }
    const QPalette& palette() const { return palette_; }

    using Element = GridStyle GridTableViewStyleSheet::Styles::*;
    const GridStyle& style(Element element) const;

    QFont contentFont(const QFont& fallback) const;

    QColor color(Element element, const QColor& fallback) const;
    QColor textColor(Element element, const QColor& fallback) const;
    QFont font(Element element, const QFont& fallback) const;

private:
    const GridTableViewStyleSheet* sheet_ = nullptr;
    QPalette palette_;
};
