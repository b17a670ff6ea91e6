#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>

class QLabel;
class QTabBar;
class QTabWidget;
class QWidget;

// Calls the operator to a new alarm: while the window is not active it asks for attention the
// platform's way (a blinking task bar entry), and the tab of a chassis with an alarm the operator
// has not looked at carries a red mark until its page is shown in the active window. The mark
// lies over the tab's corner and never changes the tab's size: the window fits its overviews to
// the tabs as they are, and a tab grown by a mark would push the last one out of sight.
class AttentionMarks : public QObject
{
    Q_OBJECT
public:
    AttentionMarks(QWidget *window, QTabWidget *tabs);

    // A new alarm of the chassis on `page` (null: of a chassis that has no page any more).
    void alarm(QWidget *page);
    bool isMarked(const QWidget *page) const;
    // The mark shown on the tab of `page`; null when it has none.
    const QLabel *markOf(const QWidget *page) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearShown();
    void setMark(QWidget *page, bool on);
    // Puts every mark on its tab's corner again: tabs move when others come, go or change size.
    void placeMarks();

    QWidget *window;
    QPointer<QTabWidget> tabs;
    // Compared with, never called while events come: the bar's events come also while the tab
    // widget is being destroyed.
    QTabBar *bar;
    QHash<const QWidget *, QLabel *> marks;
    QPixmap dot;
    // The marks are placed again once the events that moved tabs have been handled.
    QTimer placing;
};
