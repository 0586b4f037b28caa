/*
 * A plain-text label that shortens a path to fit and emits clicked on a left-button click.
 * paintEvent replaces QLabel's drawing so that it draws shownText, and minimumSizeHint lets the
 * label shrink to about one ellipsis wide. The press and release handlers share pressed_ to tell a
 * click made on the label from one that only ended there.
 */
#include "widgets/ClickableLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
}

QString ClickableLabel::shownText() const
{
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width() - 2 * margin();
    const QString whole = text();
    if (metrics.horizontalAdvance(whole) <= room)
        return whole;
    // The cut falls in the folders, so that the file name stays whole when it fits.
    const QString fileName = whole.mid(whole.lastIndexOf(u'/'));
    const int folderRoom = room - metrics.horizontalAdvance(fileName);
    // When the file name leaves no room even for an ellipsis before it, the middle of the whole
    // text is elided.
    if (fileName.size() == whole.size() || folderRoom < metrics.horizontalAdvance(u'…'))
        return metrics.elidedText(whole, Qt::ElideMiddle, room);
    // The folders are cut at their right end and the file name is added back whole, so
    // "/home/a/b/report.txt" may show as "/home/a…/report.txt".
    return metrics.elidedText(whole.chopped(fileName.size()), Qt::ElideRight, folderRoom) + fileName;
}

QSize ClickableLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins frame = contentsMargins();
    // The width allows just an ellipsis within the frame and margins, so a layout can shrink the
    // label almost to nothing while the height stays QLabel's.
    return {fontMetrics().horizontalAdvance(u'…') + frame.left() + frame.right() + 2 * margin(), whole.height()};
}

void ClickableLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    // A press with any other button clears the flag, so a later left release on its own does not
    // click.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release of the left button, both on the label.
void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label's rectangle cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    // The base handler runs before clicked, so a handler that deletes the label cannot leave the
    // base class working on a destroyed label.
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}
