#include "AttentionMarks.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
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

private:
    void activate(QWidget *widget);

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

void TestAttentionMarks::tabOfAnotherChassisIsMarkedUntilShown()
{
    marks->alarm(first); // shown in the active window: nothing to mark
    QVERIFY(!marks->isMarked(first));
    QVERIFY(tabs->tabIcon(0).isNull());

    marks->alarm(second);
    QVERIFY(marks->isMarked(second));
    QVERIFY(!tabs->tabIcon(1).isNull());
    QVERIFY(tabs->tabIcon(0).isNull());

    tabs->setCurrentIndex(1);
    QVERIFY(!marks->isMarked(second));
    QVERIFY(tabs->tabIcon(1).isNull());
}

void TestAttentionMarks::alarmInAnInactiveWindowMarksUntilActivated()
{
    activate(other.get());
    QVERIFY(!window->isActiveWindow());
    marks->alarm(first);
    QVERIFY(marks->isMarked(first));
    QVERIFY(!tabs->tabIcon(0).isNull());
    // Switching tabs without looking at the window changes nothing.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    QVERIFY(marks->isMarked(first));

    activate(window.get());
    QTRY_VERIFY(!marks->isMarked(first));
    QVERIFY(tabs->tabIcon(0).isNull());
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

QTEST_MAIN(TestAttentionMarks)
#include "tst_attentionmarks.moc"
