#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// Fonts and colours as the forms describe them.

enum class FontStyle { Regular = 0, Bold = 1, Underline = 2, BoldUnderline = 3 };

// A font of the family with characters pixelHeight pixels high.
QFont makeFont(const QString& family, int pixelHeight, FontStyle style = FontStyle::Regular);

// A colour from its Windows number, red in the low byte and blue in the high byte
// (16247513 is RGB 217, 234, 247). System colour numbers (negative) give an invalid
// colour: leave those to the palette.
QColor fromWindowsColor(int color);

// The system colour of caption text (clCaptionText). Here the desktop draws window captions
// and offers a program no colour for their text; the palette's window text stands in, the
// black that current Windows themes give as well.
QColor captionTextColor();

// Paints the widget's text (a label's, say) in the colour.
void setTextColor(QWidget* widget, const QColor& color);
