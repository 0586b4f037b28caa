/*
 * Checks ClickableLabel with QtTest data rows. A mouse press followed by a release must emit
 * clicked only when the left button is released inside the label. The label always shows a
 * pointing-hand cursor. A path too wide for the label is shown with an ellipsis in its middle,
 * keeping its start and its file name. text() still returns the whole path.
 */
#include "widgets/ClickableLabel.h"

#include <QSignalSpy>
#include <QTest>

class TestWidgetsClickableLabel : public QObject {
    Q_OBJECT

private slots:
    void clicks_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("releasedAt");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("left click") << Qt::LeftButton << QPoint(5, 5) << true;
        QTest::newRow("right click") << Qt::RightButton << QPoint(5, 5) << false;
        // Pressed at (5,5) but released at x=500, far past the 200-pixel width set below, so no
        // click is completed.
        QTest::newRow("released outside") << Qt::LeftButton << QPoint(500, 5) << false;
    }
    void clicks()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, releasedAt);
        QFETCH(bool, clicked);
        ClickableLabel label;
        label.setText("/home/ana/Intrastat_mar.-2025.xml");
        label.resize(200, 20);
        label.show();
        QSignalSpy spy(&label, &ClickableLabel::clicked);
        QTest::mousePress(&label, button, {}, QPoint(5, 5));
        QTest::mouseRelease(&label, button, {}, releasedAt);
        // The spy only tells whether clicked fired at all; two emissions would still compare equal
        // to true.
        QCOMPARE(!spy.isEmpty(), clicked);
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    }

    // A path that does not fit is cut in its middle; the file name stays in view.
    void longTextIsCutInItsMiddle_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << 2000 << false;
        QTest::newRow("too narrow") << 300 << true;
        QTest::newRow("narrower than half the path") << 250 << true;
    }
    void longTextIsCutInItsMiddle()
    {
        QFETCH(int, width);
        QFETCH(bool, cut);
        // The 120 'd' characters between the folder and the file name make the path wide enough to
        // overflow the narrower rows.
        const QString path = "/home/ana/" + QString(120, u'd') + "/Intrastat_mar.-2025.xml";
        QWidget window;
        auto* label = new ClickableLabel(&window);
        label->setText(path);
        label->setGeometry(0, 0, width, 20);
        window.show();
        QCOMPARE(label->text(), path);
        // A small minimum size hint lets a layout shrink the label below its text's width, which
        // is what makes the middle cut necessary.
        QVERIFY(label->minimumSizeHint().width() < 50);
        if (!cut) {
            QCOMPARE(label->shownText(), path);
            return;
        }
        const QString shown = label->shownText();
        // Only the prefix up to the first 'd' and the whole file name are required; how many 'd'
        // characters survive depends on the font.
        QVERIFY2(shown.contains(u'…') && shown.startsWith("/home/ana/d") && shown.endsWith("/Intrastat_mar.-2025.xml"),
                 qPrintable(shown));
        // The cut text must fit the label's own width, measured with the label's font.
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= width);
    }
};

QTEST_MAIN(TestWidgetsClickableLabel)
#include "test_widgets_clickable_label.moc"
