#include "widgets/LineShape.h"

#include <QPalette>

LineShape::LineShape(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
}

// A plain line is drawn in the palette's window-text colour.
void LineShape::setPenColor(const QColor& color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}
