#pragma once
#include <QLabel>

// A label that acts as a link: hand cursor, plain text, clicked() on a left click.
// The form gives it its font (underlined, for a path). A long text does not widen the
// window: what does not fit is cut in its middle with "…", in the folders of a path so
// that its file name stays in view; text() stays whole.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    // The text as the label shows it at its present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
