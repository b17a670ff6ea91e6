/*
 * Paints each section from an option filled here, so that the label reaches the style with the
 * word-wrap flag and the header's current font.
 */
#include "WrappingHeaderView.h"

#include <QtGui/QPainter>

WrappingHeaderView::WrappingHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setTextElideMode(Qt::ElideNone);
}

void WrappingHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // Qt::TextWordWrap is a text flag and no alignment; it travels in this field to the style,
    // which draws the label with it.
    option.textAlignment = Qt::Alignment(TextFlags);
    // Sections can be moved, so first and last are judged by the place on screen, not by the
    // model's index.
    const int visual = visualIndex(logicalIndex);
    if (count() == 1)
        option.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        option.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1)
        option.position = QStyleOptionHeader::End;
    else
        option.position = QStyleOptionHeader::Middle;
    painter->save();
    // The header's own font, which the table's layout may have stepped down.
    painter->setFont(font());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}
