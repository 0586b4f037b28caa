#pragma once
#include <QLabel>

// A label that acts as a link: hand cursor, plain text, clicked() on a left click.
// The form gives it its font (underlined, for a path).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
