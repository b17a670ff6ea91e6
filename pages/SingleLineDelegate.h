#pragma once

#include <QtWidgets/QStyledItemDelegate>

// Draws a cell's text on one line, elided at its end when it is too wide: a word-wrapping view
// would break a long level name into several elided lines, and the row would need their height.
class SingleLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
