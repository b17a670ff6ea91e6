#include "Scale.h"

#include <QtGui/QPainter>
#include <algorithm>

namespace {

constexpr int SegmentCount = 10;
constexpr int SegmentPitch = 13;
constexpr int SegmentHeight = 8;

// Built once for the whole program, top segment first; every scale and every paint shares them.
const QBrush litBrushes[SegmentCount] = {
    QBrush(QColor(0xcc, 0x00, 0x00)), QBrush(QColor(0xd9, 0x38, 0x02)),
    QBrush(QColor(0xe6, 0x74, 0x03)), QBrush(QColor(0xf2, 0xb7, 0x05)),
    QBrush(QColor(0x83, 0xcc, 0x04)), QBrush(QColor(0x09, 0xa6, 0x03)),
    QBrush(QColor(0x09, 0xa6, 0x03)), QBrush(QColor(0x09, 0xa6, 0x03)),
    QBrush(QColor(0x83, 0xcc, 0x04)), QBrush(Qt::white),
};

const QPen &outlinePen()
{
    static const QPen pen(QBrush(QColor(0x33, 0x33, 0x33)), 1, Qt::SolidLine, Qt::SquareCap,
                          Qt::BevelJoin);
    return pen;
}

const QBrush &unlitBrush()
{
    static const QBrush brush(QColor(0xD8, 0xD8, 0xD8));
    return brush;
}

} // namespace

Scale::Scale(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(30, 127);
}

void Scale::setEmpty(bool value)
{
    if (value == empty)
        return;
    empty = value;
    if (empty)
        level = 0;
    update();
}

void Scale::setSignalLevel(int value)
{
    if (empty)
        value = 0;
    if (value == level)
        return;
    level = value;
    update();
}

void Scale::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(outlinePen());
    // The full pitch from the form's height up; a compact overview gets shorter segments.
    const int pitch = std::max(
        3, std::min(SegmentPitch, (height() + SegmentPitch - SegmentHeight - 1) / SegmentCount));
    // Short segments are filled without an outline, which would leave no colour inside.
    const bool outlined = pitch >= 8;
    const int segment = outlined ? pitch * SegmentHeight / SegmentPitch : pitch - 1;
    if (!outlined)
        painter.setPen(Qt::NoPen);
    for (int i = 0; i < SegmentCount; ++i) {
        const bool lit = !empty && i >= SegmentCount - 1 - level;
        painter.setBrush(lit ? litBrushes[i] : unlitBrush());
        painter.drawRect(QRect(1, 1 + pitch * i, width() - 2, segment));
    }
}
