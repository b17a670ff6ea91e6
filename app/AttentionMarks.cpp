#include "AttentionMarks.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>

namespace {

QIcon redDot()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(QStringLiteral("#FFFFFF")), 1.5));
    painter.setBrush(QColor(QStringLiteral("#CC0000")));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return QIcon(pixmap);
}

} // namespace

AttentionMarks::AttentionMarks(QWidget *window, QTabWidget *tabs)
    : QObject(window)
    , window(window)
    , tabs(tabs)
    , mark(redDot())
{
    window->installEventFilter(this);
    connect(tabs, &QTabWidget::currentChanged, this, &AttentionMarks::clearShown);
}

void AttentionMarks::alarm(QWidget *page)
{
    const bool active = window->isActiveWindow();
    if (!active)
        QApplication::alert(window);
    if (!active || tabs->currentWidget() != page)
        setMark(page, true);
}

bool AttentionMarks::isMarked(const QWidget *page) const
{
    return marked.contains(page);
}

bool AttentionMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::ActivationChange)
        clearShown();
    return QObject::eventFilter(watched, event);
}

void AttentionMarks::clearShown()
{
    QWidget *page = tabs->currentWidget();
    if (page && window->isActiveWindow() && marked.contains(page))
        setMark(page, false);
}

void AttentionMarks::setMark(QWidget *page, bool on)
{
    const int index = tabs->indexOf(page);
    if (index < 0)
        return;
    if (on && !marked.contains(page))
        connect(page, &QObject::destroyed, this, [this, page] { marked.remove(page); });
    if (on)
        marked.insert(page);
    else
        marked.remove(page);
    tabs->setTabIcon(index, on ? mark : QIcon());
}
