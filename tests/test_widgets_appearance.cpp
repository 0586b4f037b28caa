/*
 * Checks fromWindowsColor, which maps a Windows colour number to a QColor, with red in the low
 * byte, green in the next byte and blue in the third.
 */
#include "widgets/Appearance.h"

#include <QTest>

class TestWidgetsAppearance : public QObject {
    Q_OBJECT

private slots:
    void windowsColourNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QColor>("colour");
        // 16247513 is 0xF7EAD9, which gives red 0xD9 = 217, green 0xEA = 234 and blue 0xF7 = 247.
        QTest::newRow("light blue") << 16247513 << QColor(217, 234, 247);
        QTest::newRow("cream") << 14811135 << QColor(255, 255, 225);
        QTest::newRow("selection blue") << 12937777 << QColor(49, 106, 197);
        QTest::newRow("navy") << 0x800000 << QColor(0, 0, 128);
        QTest::newRow("system colour") << int(0xFF00000F) << QColor();
    }
    void windowsColourNumbers()
    {
        QFETCH(int, number);
        QFETCH(QColor, colour);
        QCOMPARE(fromWindowsColor(number), colour);
    }
};

QTEST_MAIN(TestWidgetsAppearance)
#include "test_widgets_appearance.moc"
