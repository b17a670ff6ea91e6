#pragma once

#include <QtWidgets/QWidget>

// The level bar of one slot: ten stacked segments lit from the bottom up in the colour of their
// level zone, all grey while the slot has no working module.
class Scale : public QWidget
{
    Q_OBJECT
public:
    explicit Scale(QWidget *parent = nullptr);

public Q_SLOTS:
    void setEmpty(bool value);
    void setSignalLevel(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int level = 0;
    bool empty = true;
};
