#include "AttentionMarks.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

// The window with two chassis tabs, and another window to take the focus away.
class TestAttentionMarks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tabOfAnotherChassisIsMarkedUntilShown();
    void alarmInAnInactiveWindowMarksUntilActivated();
    void aPageThatGoesLeavesNoMark();
    void markLeavesTheTabsAsTheyAre();

private:
    void activate(QWidget *widget);
    // Whether a mark is shown on tab `index`, over its corner.
    bool shownOn(int index) const;

    std::unique_ptr<QWidget> window;
    std::unique_ptr<QWidget> other;
    QTabWidget *tabs = nullptr;
    QWidget *first = nullptr;
    QWidget *second = nullptr;
    AttentionMarks *marks = nullptr;
};

void TestAttentionMarks::init()
{
    window = std::make_unique<QWidget>();
    tabs = new QTabWidget(window.get());
    (new QVBoxLayout(window.get()))->addWidget(tabs);
    first = new QWidget;
    second = new QWidget;
    tabs->addTab(first, QStringLiteral("1"));
    tabs->addTab(second, QStringLiteral("2"));
    marks = new AttentionMarks(window.get(), tabs);
    other = std::make_unique<QWidget>();
    other->setGeometry(600, 0, 200, 100);
    window->setGeometry(0, 0, 400, 300);
    window->show();
    other->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    activate(window.get());
}

void TestAttentionMarks::cleanup()
{
    other.reset();
    window.reset();
}

void TestAttentionMarks::activate(QWidget *widget)
{
    // Qt 6's offscreen platform activates a window only when it asks for it itself.
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
    QVERIFY(QTest::qWaitForWindowActive(widget));
}

bool TestAttentionMarks::shownOn(int index) const
{
    QWidget *page = tabs->widget(index);
    const QLabel *mark = marks->markOf(page);
    if (!mark || !mark->isVisible())
        return false;
    // No other tab's mark.
    for (QLabel *other : tabs->tabBar()->findChildren<QLabel *>(QStringLiteral("attentionMark")))
        if (other != mark && other->isVisible()
            && other->geometry().intersects(tabs->tabBar()->tabRect(index)))
            return false;
    return tabs->tabBar()->tabRect(index).contains(mark->geometry());
}

void TestAttentionMarks::tabOfAnotherChassisIsMarkedUntilShown()
{
    marks->alarm(first); // shown in the active window: nothing to mark
    QVERIFY(!marks->isMarked(first));
    QVERIFY(!shownOn(0));

    marks->alarm(second);
    QVERIFY(marks->isMarked(second));
    QVERIFY(shownOn(1));
    QVERIFY(!shownOn(0));

    tabs->setCurrentIndex(1);
    QVERIFY(!marks->isMarked(second));
    QVERIFY(!shownOn(1));
}

void TestAttentionMarks::alarmInAnInactiveWindowMarksUntilActivated()
{
    activate(other.get());
    QVERIFY(!window->isActiveWindow());
    marks->alarm(first);
    QVERIFY(marks->isMarked(first));
    QVERIFY(shownOn(0));
    // Switching tabs without looking at the window changes nothing.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    QVERIFY(marks->isMarked(first));

    activate(window.get());
    QTRY_VERIFY(!marks->isMarked(first));
    QVERIFY(!shownOn(0));
}

void TestAttentionMarks::aPageThatGoesLeavesNoMark()
{
    marks->alarm(second);
    QVERIFY(marks->isMarked(second));
    tabs->removeTab(1);
    delete second;
    QVERIFY(!marks->isMarked(second));
    marks->alarm(nullptr); // a chassis lost: only the window's call for attention
    QCOMPARE(tabs->count(), 1);
}

// The window fits its chassis' overviews to the tabs: a mark that made a tab longer would push the
// last overview out of sight. Tabs with overviews as their buttons, as the window has them.
void TestAttentionMarks::markLeavesTheTabsAsTheyAre()
{
    tabs->setTabPosition(QTabWidget::West);
    for (int index = 0; index < tabs->count(); ++index) {
        auto *overview = new QWidget;
        overview->setFixedSize(120, 60);
        tabs->tabBar()->setTabButton(index, QTabBar::LeftSide, overview);
    }
    QCoreApplication::processEvents();
    const QRect before = tabs->tabBar()->tabRect(1);
    marks->alarm(second);
    QCoreApplication::processEvents();
    QCOMPARE(tabs->tabBar()->tabRect(1), before);
    QVERIFY(shownOn(1));

    // The first tab grows: the mark follows its tab.
    tabs->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    auto *taller = new QWidget;
    taller->setFixedSize(120, 90);
    tabs->tabBar()->setTabButton(0, QTabBar::LeftSide, taller);
    QCoreApplication::processEvents();
    QVERIFY(tabs->tabBar()->tabRect(1).top() > before.top());
    QTRY_VERIFY(shownOn(1));
}

QTEST_MAIN(TestAttentionMarks)
#include "tst_attentionmarks.moc"
