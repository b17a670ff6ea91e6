// The window beside the real monitor: its search finds the chassis the monitor holds on its usual
// port, says that it goes through the monitor, and a frequency edit and a store reach the chassis
// while the monitor keeps polling it.

#include "EventLog.h"
#include "MainWindow.h"
#include "ModuleView.h"
#include "MonitorProcess.h"
#include "MonitoredRack.h"
#include "PortCatalog.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "StartUp.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

using Sim::SimulatedChassis;

// Drives the real main window against a simulated chassis, once with a monitor process already
// holding the port and once with the port free. Both rows take the same path: find the chassis,
// type a frequency on a module's page, see it arrive, then store it. Only the title's note and the
// closing look at the monitor's events differ. The work is asynchronous, so most steps poll the
// simulator or a widget until a time limit.
class TestWindowMonitor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void editAndStoreThroughMonitor_data();
    void editAndStoreThroughMonitor();
};

void TestWindowMonitor::initTestCase()
{
    StartUp::setIdentity();
}

void TestWindowMonitor::editAndStoreThroughMonitor_data()
{
    // The flag is also the expected value: it says whether the title must carry the monitor note.
    QTest::addColumn<bool>("monitorRuns");
    QTest::newRow("with the monitor") << true;
    // The same window on a port nobody else holds: no note.
    QTest::newRow("without a monitor") << false;
}

void TestWindowMonitor::editAndStoreThroughMonitor()
{
    QFETCH(bool, monitorRuns);

    QTemporaryDir work;
    QVERIFY(QDir::setCurrent(work.path()));
    EventLog::setDefaultBaseDirectory(work.path());
    SimulatedChassis chassis(rack());
    QVERIFY(chassis.isValid());
    chassis.setLiving(false);
    const QString link = work.filePath(QStringLiteral("rack1"));
    QVERIFY(pointLink(link, chassis.slavePath()));
    MonitorProcess monitor(work.path());
    // Cleared before the monitor starts and set again only for the window, so a value left from an
    // earlier row or the caller's shell plays no part in the start.
    qunsetenv("TARSEL_MONITOR_SOCKET");
    if (monitorRuns) {
        monitor.start({QStringLiteral("--port"), link, QStringLiteral("--no-metrics-listen")});
        // The window must not search before the monitor has reported the chassis and its socket
        // exists, or it could reach the port first.
        QTRY_VERIFY_WITH_TIMEOUT(monitor.countEvents(Serial) > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(monitor.socketPath()), 20000);
    }
    qputenv("TARSEL_MONITOR_SOCKET", QFile::encodeName(monitor.socketPath()));

    auto window = std::make_unique<MainWindow>(PortCatalog::fixed({link}));
    window->show();
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabs"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 1, 20000);
    auto *page = qobject_cast<SettingsView *>(tabs->widget(0));
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->device.serialNumberText(), Serial, 20000);
    auto *title = window->findChild<QLabel *>(QStringLiteral("title"));
    QVERIFY(title);
    QCOMPARE(title->text().contains(QStringLiteral("(через монитор)")), monitorRuns);

    // A frequency typed on the module's page.
    auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
    QVERIFY(table);
    // visualRect gives viewport coordinates, so the click below goes to the viewport and not to
    // the table itself.
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QTRY_VERIFY(qobject_cast<ModuleView *>(stack->currentWidget()));
    auto *box = stack->currentWidget()->findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
    QVERIFY(box);
    box->setFocus();
    box->selectAll();
    // Typed in the box's own locale, since the decimal sign may be a comma: "183,25" instead of
    // "183.25".
    QTest::keyClicks(box, box->locale().toString(183.25, 'f', 2));
    QTest::keyClick(box, Qt::Key_Return);
    // The simulator counts in thousandths of the box's unit, so 183.25 arrives as 183250.
    QTRY_COMPARE_WITH_TIMEOUT(chassis.slot(0).frequency, 183250u, 10000);
    // An edit changes only the working value. The stored one keeps the rack's 175250 until
    // storeConfiguration() is called.
    QCOMPARE(chassis.storedSlot(0).frequency, 175250u);
    page->storeConfiguration();
    QTRY_COMPARE_WITH_TIMEOUT(chassis.storedSlot(0).frequency, 183250u, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->hasUnsavedChanges(), 10000);
    if (monitorRuns) {
        // The monitor watched all along: it never lost the chassis.
        QCOMPARE(monitor.countEvents(QStringLiteral("потеряна"))
                     + monitor.countEvents(QStringLiteral("lost")),
                 0);
        QVERIFY(monitor.isRunning());
    }
    // The window goes first, while the log folder, the chassis and the monitor it uses still
    // exist. The working directory then leaves the temporary folder before that is removed.
    window.reset();
    EventLog::setDefaultBaseDirectory(QString());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestWindowMonitor)
#include "tst_windowmonitor.moc"
