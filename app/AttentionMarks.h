#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtGui/QIcon>

class QTabWidget;
class QWidget;

// Calls the operator to a new alarm: while the window is not active it asks for attention the
// platform's way (a blinking task bar entry), and the tab of a chassis with an alarm the operator
// has not looked at carries a red mark (its icon) until its page is shown in the active window.
class AttentionMarks : public QObject
{
    Q_OBJECT
public:
    AttentionMarks(QWidget *window, QTabWidget *tabs);

    // A new alarm of the chassis on `page` (null: of a chassis that has no page any more).
    void alarm(QWidget *page);
    bool isMarked(const QWidget *page) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearShown();
    void setMark(QWidget *page, bool on);

    QWidget *window;
    QTabWidget *tabs;
    QSet<const QWidget *> marked;
    QIcon mark;
};
