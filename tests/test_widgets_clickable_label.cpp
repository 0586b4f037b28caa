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
        QCOMPARE(!spy.isEmpty(), clicked);
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    }
};

QTEST_MAIN(TestWidgetsClickableLabel)
#include "test_widgets_clickable_label.moc"
