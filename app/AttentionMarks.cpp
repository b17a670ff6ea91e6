#include "AttentionMarks.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

namespace {

constexpr int DotSize = 12;
// From the tab's edge: inside the room the tab keeps around its overview.
constexpr int DotInset = 1;

QPixmap redDot()
{
    QPixmap pixmap(DotSize, DotSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(QStringLiteral("#FFFFFF")), 1.5));
    painter.setBrush(QColor(QStringLiteral("#CC0000")));
    painter.drawEllipse(QRectF(1, 1, DotSize - 2, DotSize - 2));
    return pixmap;
}

} // namespace

AttentionMarks::AttentionMarks(QWidget *window, QTabWidget *tabs)
    : QObject(window)
    , window(window)
    , tabs(tabs)
    , bar(tabs->tabBar())
    , dot(redDot())
{
    placing.setSingleShot(true);
    placing.setInterval(0);
    connect(&placing, &QTimer::timeout, this, &AttentionMarks::placeMarks);
    window->installEventFilter(this);
    // The bar lays its tabs out again when it is resized or a tab comes, goes or changes size.
    bar->installEventFilter(this);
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
    return marks.contains(page);
}

const QLabel *AttentionMarks::markOf(const QWidget *page) const
{
    return marks.value(page);
}

bool AttentionMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::ActivationChange)
        clearShown();
    if (!marks.isEmpty() && watched != window
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        placing.start();
    return QObject::eventFilter(watched, event);
}

void AttentionMarks::clearShown()
{
    QWidget *page = tabs->currentWidget();
    if (page && window->isActiveWindow() && marks.contains(page))
        setMark(page, false);
}

void AttentionMarks::setMark(QWidget *page, bool on)
{
    if (!page || tabs->indexOf(page) < 0 || on == marks.contains(page))
        return;
    if (!on) {
        delete marks.take(page);
        return;
    }
    auto *mark = new QLabel(bar);
    mark->setObjectName(QStringLiteral("attentionMark"));
    mark->setPixmap(dot);
    mark->setFixedSize(dot.size());
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    marks.insert(page, mark);
    connect(page, &QObject::destroyed, mark, [this, page, mark] {
        marks.remove(page);
        mark->deleteLater();
    });
    placeMarks();
}

void AttentionMarks::placeMarks()
{
    if (!tabs)
        return;
    for (auto mark = marks.cbegin(); mark != marks.cend(); ++mark) {
        const int index = tabs->indexOf(const_cast<QWidget *>(mark.key()));
        // A page taken out of the tabs, before it goes: its mark waits out of sight.
        mark.value()->setVisible(index >= 0);
        if (index < 0)
            continue;
        // A tab's button follows its tab: it tells when the bar has moved it.
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *button = bar->tabButton(index, side))
                button->installEventFilter(this);
        // Beside the top of the tab's overview, where its name is; else in the tab's corner.
        const QRect tab = bar->tabRect(index);
        const QWidget *button = bar->tabButton(index, QTabBar::LeftSide);
        const int top = button && tab.contains(button->geometry()) ? button->y() + DotInset + 4
                                                                   : tab.top() + DotInset;
        mark.value()->move(tab.left() + DotInset, top);
        mark.value()->raise();
    }
}
