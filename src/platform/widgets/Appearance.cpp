#include "widgets/Appearance.h"

#include <QGuiApplication>

// Builds fonts and colours from the values the forms give, and sets a widget's text colour through
// its palette.
QFont makeFont(const QString& family, int pixelHeight, FontStyle style)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    // The style is a bit set: BoldUnderline (3) turns on both bold and underline.
    font.setBold(int(style) & int(FontStyle::Bold));
    font.setUnderline(int(style) & int(FontStyle::Underline));
    return font;
}

QColor fromWindowsColor(int color)
{
    if (color < 0)
        return QColor();
    // The bytes are taken from low to high as red, green and blue, so 255 is pure red.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QColor captionTextColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
