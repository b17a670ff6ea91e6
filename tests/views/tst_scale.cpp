/*
 * Checks the Scale widget, a column of ten segments, by rendering it into an image and reading
 * single pixels. segmentColours() samples the fill of each segment and expected() builds the list
 * it should equal, both from the top segment down. Other tests cover the exact outline, the reset
 * done by setEmpty() and, with a PaintCounter as event filter, that setting the same value again
 * causes no repaint.
 */
#include "Scale.h"

#include <QtTest/QtTest>

namespace {

const QColor Grey(0xD8, 0xD8, 0xD8);
// Top segment first, so the white bottom segment is the last entry.
const QColor Colours[10]
    = {QColor(0xcc, 0x00, 0x00), QColor(0xd9, 0x38, 0x02), QColor(0xe6, 0x74, 0x03),
       QColor(0xf2, 0xb7, 0x05), QColor(0x83, 0xcc, 0x04), QColor(0x09, 0xa6, 0x03),
       QColor(0x09, 0xa6, 0x03), QColor(0x09, 0xa6, 0x03), QColor(0x83, 0xcc, 0x04),
       QColor(Qt::white)};

// The fill colour in the middle of each segment, top segment first.
QList<QColor> segmentColours(Scale &scale)
{
    // grab() renders the widget without showing it. Segments start at y = 1 and repeat every 13
    // pixels; 4 more pixels lead into the fill, so the samples run from y = 5 to y = 122.
    const QImage image = scale.grab().toImage();
    QList<QColor> colours;
    for (int i = 0; i < 10; ++i)
        colours << image.pixelColor(scale.width() / 2, 1 + 13 * i + 4);
    return colours;
}

// Lights the last entries of the list: for 6 lit segments, indices 4 to 9 are coloured and 0 to 3
// stay grey.
QList<QColor> expected(int litFromBottom)
{
    QList<QColor> colours;
    for (int i = 0; i < 10; ++i)
        colours << (i >= 10 - litFromBottom ? Colours[i] : Grey);
    return colours;
}

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget, so counting does not stop the
        // painting.
        return false;
    }
};

} // namespace

class TestScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void segments_data();
    void segments();
    void geometryOfSegments();
    void emptyResetsLevel();
    void sameValueSchedulesNoRepaint();
};

// A scale that is not empty lights level + 1 segments, held between 0 and 10: 5 gives 6, 12 gives
// 10 and -1 gives 0. An empty one lights none.
void TestScale::segments_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lit");
    QTest::newRow("new scale is all grey") << true << 0 << 0;
    QTest::newRow("level while empty stays grey") << true << 7 << 0;
    QTest::newRow("level 0 lights the white bottom segment") << false << 0 << 1;
    QTest::newRow("level 5 lights six segments") << false << 5 << 6;
    QTest::newRow("level 9 lights all ten") << false << 9 << 10;
    QTest::newRow("above 9 lights all ten") << false << 12 << 10;
    QTest::newRow("negative lights none") << false << -1 << 0;
}

void TestScale::segments()
{
    QFETCH(bool, empty);
    QFETCH(int, level);
    QFETCH(int, lit);
    Scale scale;
    scale.resize(30, 127);
    scale.setEmpty(empty);
    scale.setSignalLevel(level);
    QCOMPARE(segmentColours(scale), expected(lit));
}

void TestScale::geometryOfSegments()
{
    Scale scale;
    QCOMPARE(scale.minimumSize(), QSize(30, 127));
    // Taller than the segments need, so y = 160 lies below them and serves as the background
    // sample.
    scale.resize(30, 200);
    scale.setEmpty(false);
    scale.setSignalLevel(9);
    const QImage image = scale.grab().toImage();
    // Bottom segment: outline on y = 118, fill inside, nothing below 127 on a taller widget.
    QCOMPARE(image.pixelColor(15, 118), QColor(0x33, 0x33, 0x33));
    QCOMPARE(image.pixelColor(15, 122), QColor(Qt::white));
    QCOMPARE(image.pixelColor(1, 122), QColor(0x33, 0x33, 0x33));
    QCOMPARE(image.pixelColor(2, 122), QColor(Qt::white));
    QCOMPARE(image.pixelColor(28, 122), QColor(Qt::white));
    QCOMPARE(image.pixelColor(0, 122), image.pixelColor(15, 160));
    // The gap between segments shows the background.
    QCOMPARE(image.pixelColor(15, 11), image.pixelColor(15, 160));
}

void TestScale::emptyResetsLevel()
{
    Scale scale;
    scale.resize(30, 127);
    scale.setEmpty(false);
    scale.setSignalLevel(5);
    scale.setEmpty(true);
    QCOMPARE(segmentColours(scale), expected(0));
    // Level 5 must not return: one lit segment means level 0, where a kept level would light six.
    scale.setEmpty(false);
    QCOMPARE(segmentColours(scale), expected(1));
}

void TestScale::sameValueSchedulesNoRepaint()
{
    Scale scale;
    scale.resize(30, 127);
    scale.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scale));
    scale.setEmpty(false);
    scale.setSignalLevel(4);
    PaintCounter counter;
    scale.installEventFilter(&counter);
    QCoreApplication::processEvents();
    const int before = counter.paints;
    // The pending changes have to be painted and counted first. Without a counted paint, the
    // equality below would also hold for a filter that sees nothing.
    QVERIFY(before >= 1);
    scale.setSignalLevel(4);
    scale.setEmpty(false);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, before);
    scale.setSignalLevel(3);
    // A real change is painted later from the event loop, so the check waits for it.
    QTRY_COMPARE(counter.paints, before + 1);
}

QTEST_MAIN(TestScale)
#include "tst_scale.moc"
