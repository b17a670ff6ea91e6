#pragma once

#include <QtWidgets/QHeaderView>

// A header whose labels wrap at word boundaries instead of being cut off, so a long column title
// stays readable in a narrow column. The header's height is set by whoever sizes the columns.
class WrappingHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit WrappingHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Text flags the labels are drawn with; measure with the same.
    static constexpr int TextFlags = Qt::AlignCenter | Qt::TextWordWrap;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
