#pragma once
#include <QColor>
#include <QFrame>

// A horizontal line drawn with a pen of the given colour, one pixel wide unless the
// line width is changed.
class LineShape : public QFrame {
public:
    explicit LineShape(QWidget* parent = nullptr);
    void setPenColor(const QColor& color);
};
