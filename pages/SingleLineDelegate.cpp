/*
 * Forces single-line text per cell, for both painting and size hints.
 */
#include "SingleLineDelegate.h"

void SingleLineDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Clears this bit alone: the base call's other features must survive.
    option->features &= ~QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideRight;
}
