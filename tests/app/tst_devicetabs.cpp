/*
 * Drives a real main window against simulated chassis that answer on serial paths within the test
 * process. A test builds a vector of chassis, hands their paths to a MainWindow as its port
 * catalog, waits until the search has turned them into tabs, then acts as the operator or makes a
 * chassis fall silent, and checks both the window and what the chassis received or stored. The
 * window and a temporary working directory are members that init() and cleanup() renew around each
 * test function or data row; the chassis stay with the test function. Nearly everything arrives
 * through the event loop, so tests wait with the QTRY macros, whose times are upper limits, and
 * use plain comparisons where the effect must be immediate.
 */
#include "EventLog.h"
#include "FakeSystemTree.h"
#include "LostChassisPage.h"
#include "MainWindow.h"
#include "MiniView.h"
#include "Module.h"
#include "ModuleView.h"
#include "OpenWatch.h"
#include "PortCatalog.h"
#include "PseudoTerminal.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "StartUp.h"
#include "TerminationSignal.h"
#include "Wire.h"

#include <QtCore/QTemporaryDir>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

using Chassis = std::unique_ptr<Sim::SimulatedChassis>;

// The lines of every event log file under `directory`/logs.
QStringList logLines(const QString &directory)
{
    // A missing logs directory or a file that cannot be opened adds nothing, so the result may be
    // empty. Splitting also yields an empty last entry for a file that ends in a newline, which is
    // why callers filter for the text they want instead of counting the lines.
    QStringList lines;
    const QDir logs(directory + QStringLiteral("/logs"));
    for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            lines << QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    return lines;
}

// Switches the diagnostics of the module in slot 0 on its module page, then goes back.
void switchDiagnostics(SettingsView *page)
{
    // Item views take their mouse events on the viewport, and visualRect() gives the row's
    // rectangle in viewport coordinates, so both the target and the position of the click belong
    // to it. The table must already be enabled, or the click does nothing; callers wait for that
    // first.
    auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 0)).center());
    auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    // Read straight after the click without waiting, so the row's click has to switch the stack at
    // once. If it did not, the cast gives null and the check below reports it.
    auto *module = qobject_cast<ModuleView *>(stack->currentWidget());
    QVERIFY(module);
    auto *diagnostic = module->findChild<QComboBox *>(QStringLiteral("diagnostic"));
    QVERIFY(diagnostic);
    // Flips between the first two entries, 0 to 1 or 1 to 0, so the index differs from the one
    // before whatever the chassis started with, and the change is signalled as an edit.
    diagnostic->setCurrentIndex(1 - diagnostic->currentIndex());
    // Signals are public members in Qt, so the test can raise the page's own signal in place of
    // the operator's way back. Without it the module page would stay on top.
    Q_EMIT module->back();
}

// What the page and its tab show of unsaved changes: tab title, button text, the line.
QStringList unsavedMarks(QTabWidget *tabs, SettingsView *page)
{
    // The tab's own text is empty; the title the operator reads is a label inside the overview
    // widget that sits in the tab bar as the left-hand button.
    auto *overview = tabs->tabBar()->tabButton(tabs->indexOf(page), QTabBar::LeftSide);
    // The label's visibility is asked relative to the page, so the answer is right even when
    // another tab is in front. A hidden line is returned as an empty string, which is what the
    // tests expect when nothing is unsaved.
    auto *line = page->findChild<QLabel *>(QStringLiteral("unsavedChangesLbl"));
    return {overview->findChild<QLabel *>(QStringLiteral("deviceNameLbl"))->text(),
            page->findChild<QPushButton *>(QStringLiteral("saveChangesBtn"))->text(),
            line->isVisibleTo(page) ? line->text() : QString()};
}

// Builds a chassis that the caller owns. The serial is how tests recognise it later, since tabs
// need not stand in the order of the vector: 11 on a Tarsel-X is shown as PSN000000011, 22 on a
// Tarsel as 00022.
Chassis makeChassis(Sim::Model model, quint32 serial)
{
    auto chassis = std::make_unique<Sim::SimulatedChassis>(Sim::ChassisSetup::demo(model));
    chassis->setLiving(false);
    chassis->setSerialNumber(serial);
    return chassis;
}

// A Tarsel-X whose firmware transfer went no further than its first block: the boot loader holds
// it and asks again and again for the next one.
Chassis stuckInItsBootLoader()
{
    // The boot behaviour is set before the chassis is constructed from the setup. With four blocks
    // of 16 bytes, the single block sent below leaves the transfer incomplete, so the chassis
    // remains in its boot loader.
    Sim::ChassisSetup setup = Sim::ChassisSetup::demo(Sim::Model::TarselX);
    setup.living = false;
    setup.boot.holdsPartialTransfer = true;
    setup.boot.blockCount = 4;
    setup.boot.blockSize = 16;
    auto chassis = std::make_unique<Sim::SimulatedChassis>(setup);
    // Local on purpose: the port closes when the function returns, leaving the path free for the
    // window's search to open. On a failure along the way the function returns null, so callers
    // must check the result.
    QSerialPort port;
    port.setPortName(chassis->slavePath());
    if (!port.open(QIODevice::ReadWrite))
        return nullptr;
    port.write(Sim::Wire::frame(Sim::Wire::Command::Reboot));
    // The chassis answers from this same process, so the wait has to keep the event loop running.
    // The first block may go out only after the boot loader state is reached.
    if (!QTest::qWaitFor(
            [&] { return chassis->state() == Sim::SimulatedChassis::State::BootLoader; }))
        return nullptr;
    // Block number 0 with exactly the 16 bytes that the setup announced as its block size. The
    // wait below confirms it was accepted before the port is closed again.
    port.write(Sim::Wire::blockPacket(0, Sim::Wire::sizeCodeFor(16), QByteArray(16, 'A')));
    if (!QTest::qWaitFor([&] { return chassis->blocksAccepted() == 1; }))
        return nullptr;
    return chassis;
}

} // namespace

// Lets the enum travel through QTest::addColumn and QFETCH, which keep values by their meta type.
// The macro has to stand outside any namespace and before the first use of the type in a data
// function.
Q_DECLARE_METATYPE(Sim::Model)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

// The whole window against simulated chassis: the search, the tabs and their removal.
class TestDeviceTabs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the private slots in the order they are declared. This one runs once before the
    // tests; init() and cleanup() run around each test function and, for one with rows, around
    // each row. A slot whose name ends in _data is not a test itself but supplies the rows for the
    // function it is named after.
    void initTestCase();
    void init();
    void cleanup();
    void foundChassisBecomesTab();
    void silentChassisKeepsItsTabAndComesBack();
    void lostTabClosedByOperator();
    void closedLostTabLeavesTheKeyboardAlone();
    void atMostFourTabs();
    void lostTabInAlarmKeepsItsPlace();
    void overviewRadioReachesModelAndChassis();
    void tableRowOpensModulePage();
    void backupFormatFollowsModel();
    void simulatedChassisIsMarked();
    void searchingPageExplainsPorts();
    void searchingPageNamesAWaitingBootLoader();
    void searchingPageSaysWhyPortsAreLeftAlone();
    void deviceAndItsLinkGiveOneTab();
    void unsavedChangesAreMarked_data();
    void unsavedChangesAreMarked();
    void closingAsksOnceForUnsavedChassis_data();
    void closingAsksOnceForUnsavedChassis();
    void ctrlTabSwitchesChassisWherever_data();
    void ctrlTabSwitchesChassisWherever();
    void closingTakesTheEditInItsField_data();
    void closingTakesTheEditInItsField();
    void terminationLogsUnsavedChanges_data();
    void terminationLogsUnsavedChanges();
    void everyOverviewInSight_data();
    void everyOverviewInSight();

private:
    // Takes only the paths; the chassis remain the caller's. They must live as long as the test
    // needs answers. The vector is local to the test function, so it is gone by the time cleanup()
    // closes the window.
    std::unique_ptr<MainWindow> openWindow(const std::vector<Chassis> &chassis);
    // Looks the widget up by object name at every call, so the result belongs to the window of the
    // moment. The helpers here need an open window: after window.reset() they must not be called.
    QTabWidget *tabs() const { return window->findChild<QTabWidget *>(QStringLiteral("tabs")); }
    QString title() const { return window->findChild<QLabel *>(QStringLiteral("title"))->text(); }
    QLabel *portProblems() const
    {
        return window->findChild<QLabel *>(QStringLiteral("portProblemsLbl"));
    }
    // isVisible() is true only when the label and its ancestors are shown, so this also depends on
    // openWindow() or the test having called show().
    bool searching() const
    {
        return window->findChild<QLabel *>(QStringLiteral("mainWindowEmptyLbl"))->isVisible();
    }
    // Serial numbers of the chassis shown, tab by tab.
    QStringList shownSerials() const;
    // Compares without regard to tab order, which follows the order in which chassis were found.
    // Equal entries merge, so two tabs without a serial count as one empty string.
    QSet<QString> shownSerialSet() const
    {
        const QStringList serials = shownSerials();
        return QSet<QString>(serials.cbegin(), serials.cend());
    }

    // Declared ahead of the window: members are destroyed in reverse order, so the window goes
    // before the directory it writes into even if cleanup() has not run.
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<MainWindow> window;
};

void TestDeviceTabs::initTestCase()
{
    StartUp::setIdentity();
}

void TestDeviceTabs::init()
{
    // A new directory for every test and row keeps device names and logs from leaking between
    // them. It also becomes the current directory, because files such as devices.xml are reached
    // by a relative name.
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(workDir->path()));
    EventLog::setDefaultBaseDirectory(workDir->path());
}

void TestDeviceTabs::cleanup()
{
    // The order matters. Destroying the window can still write to the event log, so it goes while
    // the directory exists; then the process leaves that directory, since some systems refuse to
    // remove the current one; the directory itself goes last.
    window.reset();
    EventLog::setDefaultBaseDirectory(QString());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    workDir.reset();
}

std::unique_ptr<MainWindow> TestDeviceTabs::openWindow(const std::vector<Chassis> &chassis)
{
    QStringList paths;
    for (const auto &one : chassis)
        paths << one->slavePath();
    // The catalog lists just the simulated paths, in the order of the vector. A test that needs
    // exclusions, a guard or simulated ports builds its SearchSetup itself instead of calling
    // this.
    auto opened = std::make_unique<MainWindow>(PortCatalog::fixed(paths));
    opened->show();
    return opened;
}

QStringList TestDeviceTabs::shownSerials() const
{
    // One entry per tab, so a position in this list is also a tab index, and tests use indexOf()
    // on it that way. A tab that holds something other than a settings page, such as a lost
    // chassis' page, gives an empty string: with 11 lost and 22 alive the list is {"",
    // "PSN000000022"}.
    QStringList serials;
    for (int i = 0; i < tabs()->count(); ++i) {
        auto *page = qobject_cast<SettingsView *>(tabs()->widget(i));
        serials << (page ? page->device.serialNumberText() : QString());
    }
    return serials;
}

void TestDeviceTabs::foundChassisBecomesTab()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::Tarsel, 22));
    window = openWindow(chassis);
    // Checked before the first wait, while the search has had no chance to find anything, so the
    // window must start on its searching page with the general title.
    QVERIFY(searching());
    QCOMPARE(title(), QStringLiteral("Демодуляторы Tarsel и Tarsel-X"));

    // Eight seconds is the limit, not the duration: the macro runs the event loop and tests the
    // condition repeatedly, going on as soon as it holds.
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 8000);
    QVERIFY(!searching());
    QVERIFY(tabs()->isVisible());
    // Each tab's button is the chassis' overview, its page the settings page.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(qobject_cast<MiniView *>(tabs()->tabBar()->tabButton(i, QTabBar::LeftSide)));
        QVERIFY(qobject_cast<SettingsView *>(tabs()->widget(i)));
        QCOMPARE(tabs()->tabText(i), QString());
    }
    // A tab can exist before its serial number has been read, so the serials get a wait of their
    // own after the tab count. The two models format them differently: PSN and nine digits, or
    // five digits.
    QTRY_COMPARE_WITH_TIMEOUT(
        shownSerialSet(), QSet<QString>({QStringLiteral("PSN000000011"), QStringLiteral("00022")}),
        3000);
    // Both models' pages draw names from one store: the second chassis gets the next number.
    QSet<QString> names;
    for (int i = 0; i < 2; ++i)
        names << qobject_cast<SettingsView *>(tabs()->widget(i))->device.name();
    QCOMPARE(names,
             QSet<QString>(
                 {QStringLiteral("Новое устройство #1"), QStringLiteral("Новое устройство #2")}));
    for (int i = 0; i < 2; ++i) {
        tabs()->setCurrentIndex(i);
        QCOMPARE(
            title(),
            QStringLiteral("Демодулятор %1").arg(tabs()->widget(i)->property("type").toString()));
    }
    // The loop above compares the title with the page's own "type" property, so it would also pass
    // if that property were empty. This check pins the last title to one of the two real model
    // names.
    QVERIFY(QSet<QString>({title()}).intersects(
        {QStringLiteral("Демодулятор Tarsel"), QStringLiteral("Демодулятор Tarsel-X")}));
}

// A chassis that stops answering keeps its tab, with its alarm, until it answers again; the
// keyboard stays where no field of another chassis takes it.
void TestDeviceTabs::silentChassisKeepsItsTabAndComesBack()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::TarselX, 22));
    // Set before the window opens, so the alarm is already known when the chassis falls silent.
    // The lost page must then name slot 12 from what was last read.
    chassis.front()->setPllFailure(12, true);
    window = openWindow(chassis);
    // A widget reports hasFocus() only in the active window, so the focus checks below would fail
    // for the wrong reason without this wait.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(QStringLiteral("PSN000000011")), 3000);
    const int index = shownSerials().indexOf(QStringLiteral("PSN000000011"));
    auto *page = qobject_cast<SettingsView *>(tabs()->widget(index));
    auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
    QTRY_VERIFY_WITH_TIMEOUT(table->isEnabled(), 3000);
    // Kept now because the settings page leaves the tab when contact is lost, while the heading of
    // the lost page is expected to contain this name.
    const QString name = page->device.name();
    tabs()->setCurrentIndex(index);
    table->setFocus();
    QVERIFY(table->hasFocus());
    QCOMPARE(title(), QStringLiteral("Демодулятор Tarsel-X"));

    chassis.front()->setSilent(true);
    // The failing poll takes its two transmissions (about 4 s).
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LostChassisPage *>(tabs()->widget(index)), 7000);
    // The tab's widget is asked for again, since the settings page has been replaced by another
    // one at the same index.
    auto *lost = qobject_cast<LostChassisPage *>(tabs()->widget(index));
    QCOMPARE(tabs()->count(), 2);
    QCOMPARE(tabs()->currentWidget(), lost);
    QVERIFY(!searching());
    QCOMPARE(lost->serialNumber(), QStringLiteral("PSN000000011"));
    QCOMPARE(title(), QStringLiteral("Демодулятор Tarsel-X"));
    QVERIFY(lost->since().isValid());
    const QString heading = lost->findChild<QLabel *>(QStringLiteral("lostHeading"))->text();
    QVERIFY2(heading.startsWith(
                 QStringLiteral("Нет связи с устройством «%1» (PSN000000011) с ").arg(name)),
             qPrintable(heading));
    const QString state = lost->findChild<QLabel *>(QStringLiteral("lostState"))->text();
    QVERIFY2(state.contains(QStringLiteral("авария")) && state.contains(QStringLiteral("Слот 12")),
             qPrintable(state));
    QVERIFY(!state.contains(QStringLiteral("Слот 0 ")));
    auto *overview
        = qobject_cast<MiniView *>(tabs()->tabBar()->tabButton(index, QTabBar::LeftSide));
    QVERIFY(overview && overview->isVisible());
    QVERIFY(overview->isLost());
    QVERIFY(overview->findChild<QLabel *>(QStringLiteral("deviceStatus"))
                ->text()
                .startsWith(QStringLiteral("Нет связи с ")));
    // A control button on the overview sends a command to the chassis, which cannot arrive while
    // there is no link, so it must be disabled until the chassis answers again.
    QVERIFY(!overview->findChild<QAbstractButton *>(QStringLiteral("control_0"))->isEnabled());
    // No field took the keyboard by itself.
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QVERIFY(!qobject_cast<QAbstractSpinBox *>(QApplication::focusWidget()));
    // The search goes on: the other chassis stays as it was.
    QCOMPARE(shownSerials().at(1 - index), QStringLiteral("PSN000000022"));

    chassis.front()->setSilent(false);
    // value() gives an empty string for an index out of range, where at() would assert; during the
    // change of pages the condition is tested many times. The serial must return at the old index,
    // not merely somewhere.
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().value(index) == QStringLiteral("PSN000000011"), 8000);
    QCOMPARE(tabs()->count(), 2);
    // The lost page may outlive its place in the tab for a moment, so its disappearance is waited
    // for separately from the return of the settings page.
    QTRY_VERIFY_WITH_TIMEOUT(window->findChildren<LostChassisPage *>().isEmpty(), 3000);
    QCOMPARE(tabs()->currentIndex(), index);
    QCOMPARE(shownSerials().at(1 - index), QStringLiteral("PSN000000022"));
    auto *back = qobject_cast<MiniView *>(tabs()->tabBar()->tabButton(index, QTabBar::LeftSide));
    QVERIFY(back && !back->isLost());
    QTRY_VERIFY_WITH_TIMEOUT(
        back->findChild<QAbstractButton *>(QStringLiteral("control_0"))->isEnabled(), 3000);
}

// The operator closes a lost chassis' tab: the next page shows, and nothing on it has the keyboard.
void TestDeviceTabs::lostTabClosedByOperator()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::Tarsel, 22));
    window = openWindow(chassis);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(QStringLiteral("PSN000000011")), 3000);
    // With exactly two tabs, 1 - index is the other chassis, whichever of the two was found first.
    const int index = shownSerials().indexOf(QStringLiteral("PSN000000011"));
    // The operator was last in the other chassis' name field.
    tabs()->setCurrentIndex(1 - index);
    auto *name = tabs()->widget(1 - index)->findChild<QLineEdit *>(QStringLiteral("name"));
    QTRY_VERIFY_WITH_TIMEOUT(name->isEnabled(), 3000);
    // A page remembers which of its widgets had the focus last, and a stacked widget can give the
    // focus back to it when the page shows again. Leaving it in the name field sets up the case in
    // which closing the lost tab could put the keyboard there.
    name->setFocus();
    QVERIFY(name->hasFocus());
    tabs()->setCurrentIndex(index);
    QVERIFY(!name->hasFocus());
    chassis.front()->setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LostChassisPage *>(tabs()->widget(index)), 7000);
    auto *close
        = tabs()->widget(index)->findChild<QPushButton *>(QStringLiteral("closeLostTabBtn"));
    QVERIFY(close && close->isVisible());
    // As the click gives it (a mouse click through the test's events does not).
    close->setFocus(Qt::MouseFocusReason);
    // The button must really hold the keyboard before it is clicked. Only then does its removal
    // leave the focus to be passed on, which is the moment under test.
    QVERIFY(close->hasFocus());
    QTest::mouseClick(close, Qt::LeftButton);

    // No waiting here: the tab has to be gone when the click returns, so the focus checks below
    // see the state right after the removal.
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(shownSerials(), QStringList({QStringLiteral("00022")}));
    QVERIFY(!name->hasFocus());
    QVERIFY(!name->hasSelectedText());
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    // Closed, the tab stays closed while the chassis is silent; it comes back as a new tab when it
    // answers again.
    chassis.front()->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(QStringLiteral("PSN000000011")), 3000);
}

// The chassis found after another was lost comes after the lost page in the keyboard's order: the
// lost page's button, going with its tab, would hand the keyboard to that chassis' name field with
// all its text selected, where the next key would rename the chassis.
void TestDeviceTabs::closedLostTabLeavesTheKeyboardAlone()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::TarselX, 22));
    // Silent from the start, so the first chassis alone gets a tab and lands at index 0. The
    // second is let in only after the first is lost, which puts its settings page at index 1 and
    // creates it later than the lost page.
    chassis.back()->setSilent(true);
    window = openWindow(chassis);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(shownSerials(), QStringList({QStringLiteral("PSN000000011")}), 8000);
    chassis.front()->setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LostChassisPage *>(tabs()->widget(0)), 7000);
    chassis.back()->setSilent(false);
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(QStringLiteral("PSN000000022")), 8000);
    auto *other = qobject_cast<SettingsView *>(tabs()->widget(1));
    auto *name = other->findChild<QLineEdit *>(QStringLiteral("name"));
    QTRY_VERIFY_WITH_TIMEOUT(name->isEnabled(), 3000);
    tabs()->setCurrentIndex(0);
    auto *close = tabs()->widget(0)->findChild<QPushButton *>(QStringLiteral("closeLostTabBtn"));
    // As a click gives it (a mouse click through the test's events does not).
    close->setFocus(Qt::MouseFocusReason);
    QVERIFY(close->hasFocus());
    QTest::mouseClick(close, Qt::LeftButton);

    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(tabs()->currentWidget(), other);
    QVERIFY(!name->hasFocus());
    QVERIFY(!name->hasSelectedText());
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
}

void TestDeviceTabs::atMostFourTabs()
{
    // Five chassis compete for four tabs. The test goes through three stages: the search rests
    // while the places are full, a lost chassis without an alarm gives its tab to a newcomer, and
    // a lost chassis that returns gets its own tab back.
    std::vector<Chassis> chassis;
    for (quint32 serial = 1; serial <= 5; ++serial)
        chassis.push_back(makeChassis(Sim::Model::TarselX, serial));
    window = openWindow(chassis);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 4, 12000);
    // No search runs while four are shown: the fifth chassis is never asked who it is.
    const int fifthRequests = chassis.back()->receivedCount();
    QTest::qWait(1500);
    QCOMPARE(tabs()->count(), 4);
    // An unchanged count over the wait shows that nothing at all was sent to the fifth chassis,
    // which the tab count alone would not prove.
    QCOMPARE(chassis.back()->receivedCount(), fifthRequests);

    // One goes away; the fifth takes its place, the tab that chassis kept.
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(QStringLiteral("PSN000000002")), 3000);
    // Found by serial, not assumed from the vector, because the later check wants the fifth
    // chassis at exactly this index.
    const int second = shownSerials().indexOf(QStringLiteral("PSN000000002"));
    // Unplugging takes the port itself away, unlike setSilent(), which leaves it in place without
    // answers. Either way the serial drops out of shownSerials(), since the tab no longer holds a
    // settings page.
    chassis[1]->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!shownSerials().contains(QStringLiteral("PSN000000002")), 6000);
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(QStringLiteral("PSN000000005")), 8000);
    QCOMPARE(tabs()->count(), 4);
    QCOMPARE(shownSerials().indexOf(QStringLiteral("PSN000000005")), second);
    QTRY_VERIFY_WITH_TIMEOUT(window->findChildren<LostChassisPage *>().isEmpty(), 3000);

    // With four places taken, one of them by a lost chassis, that chassis gets its own tab back.
    const int third = shownSerials().indexOf(QStringLiteral("PSN000000003"));
    // indexOf() gives -1 when the serial is absent, which would make the waits below look at no
    // tab at all.
    QVERIFY(third >= 0);
    chassis[2]->setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LostChassisPage *>(tabs()->widget(third)), 7000);
    QCOMPARE(tabs()->count(), 4);
    chassis[2]->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(shownSerials().value(third), QStringLiteral("PSN000000003"), 8000);
    QCOMPARE(tabs()->count(), 4);
    QCOMPARE(shownSerials().indexOf(QStringLiteral("PSN000000005")), second);
}

// Four places taken, one by a lost chassis in alarm: a new chassis does not take that tab (the
// alarm would leave the window with nothing naming it). It is not shown, the window names it, the
// search leaves it alone, and it gets its place once the operator closes the lost tab.
void TestDeviceTabs::lostTabInAlarmKeepsItsPlace()
{
    std::vector<Chassis> chassis;
    for (quint32 serial = 1; serial <= 5; ++serial)
        chassis.push_back(makeChassis(Sim::Model::TarselX, serial));
    // The alarm is the one difference from the stage in atMostFourTabs() where the newcomer takes
    // the lost chassis' tab. Without it, the fifth chassis would get the place and this test would
    // have nothing to show.
    chassis.front()->setPllFailure(12, true);
    window = openWindow(chassis);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *noRoom = window->findChild<QLabel *>(QStringLiteral("noRoomLbl"));
    QVERIFY(noRoom);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 4, 12000);
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(QStringLiteral("PSN000000001")), 3000);
    QVERIFY(!shownSerials().contains(QStringLiteral("PSN000000005")));
    const int first = shownSerials().indexOf(QStringLiteral("PSN000000001"));

    chassis.front()->setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LostChassisPage *>(tabs()->widget(first)), 7000);
    QTRY_VERIFY_WITH_TIMEOUT(noRoom->isVisible(), 8000);
    // Kept for the comparison after the wait, which requires the message to stay the same word for
    // word while the search goes on.
    const QString said = noRoom->text();
    QVERIFY2(said.contains(QStringLiteral("(PSN000000005)"))
                 && said.contains(QStringLiteral("Закройте вкладку")),
             qPrintable(said));
    auto *lost = qobject_cast<LostChassisPage *>(tabs()->widget(first));
    QVERIFY(lost && lost->hasAlarms());
    QCOMPARE(lost->serialNumber(), QStringLiteral("PSN000000001"));
    QCOMPARE(tabs()->count(), 4);
    QVERIFY(!shownSerials().contains(QStringLiteral("PSN000000005")));
    // Its page has gone, and the passes go on (the lost chassis is looked for) without asking the
    // turned-away chassis again and again who it is.
    QTRY_VERIFY_WITH_TIMEOUT(window->findChildren<SettingsView *>().size() == 3, 3000);
    // Taken only after the window is down to three settings pages, one for each chassis still
    // connected. By then the page made for the turned-away chassis has gone, so no late request of
    // its own can disturb the count.
    const int fifthRequests = chassis.back()->receivedCount();
    QTest::qWait(3000);
    QCOMPARE(chassis.back()->receivedCount(), fifthRequests);
    QCOMPARE(noRoom->text(), said);
    QVERIFY(!shownSerials().contains(QStringLiteral("PSN000000005")));

    auto *close = lost->findChild<QPushButton *>(QStringLiteral("closeLostTabBtn"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The message has to vanish with the click itself, before the fifth chassis has been found
    // again; its tab follows later and is waited for.
    QVERIFY(!noRoom->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(QStringLiteral("PSN000000005")), 8000);
    QCOMPARE(tabs()->count(), 4);
    QVERIFY(window->findChildren<LostChassisPage *>().isEmpty());
}

void TestDeviceTabs::overviewRadioReachesModelAndChassis()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    window = openWindow(chassis);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 1, 5000);
    auto *page = qobject_cast<SettingsView *>(tabs()->widget(0));
    auto *overview = tabs()->tabBar()->tabButton(0, QTabBar::LeftSide);
    // Waits until the window has read the chassis' own control module, so the click below starts
    // from a known value and not from a default.
    QTRY_VERIFY_WITH_TIMEOUT(page->device.controlModule() == chassis.front()->controlModule(),
                             3000);
    const int slot = 5;
    // Slot 5 must not be the control module already. Clicking a radio button that is already
    // checked changes nothing, and the checks below would pass without proving anything.
    QVERIFY(page->device.controlModule() != slot);
    auto *radio = overview->findChild<QAbstractButton *>(QStringLiteral("control_%1").arg(slot));
    QTRY_VERIFY_WITH_TIMEOUT(radio->isEnabled(), 3000);

    radio->click();

    // The page's model changes as part of the click, so it is compared at once. The chassis learns
    // of it over the serial line and gets a wait.
    QCOMPARE(page->device.controlModule(), slot);
    QTRY_COMPARE_WITH_TIMEOUT(chassis.front()->controlModule(), slot, 3000);
}

void TestDeviceTabs::tableRowOpensModulePage()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    window = openWindow(chassis);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 1, 5000);
    auto *table = tabs()->widget(0)->findChild<QTableView *>(QStringLiteral("configTable"));
    // A disabled widget ignores mouse clicks, so the click must not come before the table has been
    // enabled.
    QTRY_VERIFY_WITH_TIMEOUT(table->isEnabled(), 3000);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 0)).center());
    auto *stack = tabs()->widget(0)->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QVERIFY(qobject_cast<ModuleView *>(stack->currentWidget()));
}

// The window gives a Tarsel-X page XML backups and a Tarsel page CSV backups.
void TestDeviceTabs::backupFormatFollowsModel()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::Tarsel, 22));
    window = openWindow(chassis);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 8000);
    // Creating a backup may end in a message box, whose own event loop holds up the click until it
    // is answered. The timer keeps ticking inside that loop and closes the box, so the test goes
    // on.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    });
    answerer.start(10);
    for (int i = 0; i < 2; ++i) {
        auto *page = qobject_cast<SettingsView *>(tabs()->widget(i));
        // The model is taken from the page, as either chassis may have come first. It decides both
        // the file name handed back and the format expected.
        const bool tarselX = page->device.model() == SearchDevice::TarselX;
        const QString path = workDir->filePath(tarselX ? "backup.xml" : "backup.csv");
        QString offered;
        // Stands in for the file dialog: it notes the filter offered and returns the path at once.
        // It captures variables of this pass of the loop, so the question has to be asked within
        // the pass, as the click below does.
        page->setFileQuestion(
            [&](QWidget *, const QString &, const QString &, const QString &filter, bool) {
                offered = filter;
                return path;
            });
        auto *create = page->findChild<QPushButton *>(QStringLiteral("createBackupBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(create->isEnabled(), 3000);
        create->click();
        QCOMPARE(offered, tarselX ? QStringLiteral("XML (*.xml)") : QStringLiteral("CSV (*.csv)"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The XML is recognised by its declaration at the start, the CSV by its last line. The
        // file is read straight after the click, so it must be completely written by the time
        // click() returns.
        QVERIFY2(tarselX ? bytes.startsWith("<?xml") : bytes.endsWith("\n0;;\n"),
                 bytes.constData());
    }
}

// Only the chassis on a simulated port carries the mark, on its overview and in the titles.
void TestDeviceTabs::simulatedChassisIsMarked()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::Tarsel, 22));
    // Built by hand because openWindow() cannot name simulated ports. Both paths are searched, but
    // only the first, the Tarsel-X's, is in the last list, so exactly one of the two tabs must
    // carry the mark.
    window = std::make_unique<MainWindow>(
        SearchSetup {PortCatalog::fixed({chassis[0]->slavePath(), chassis[1]->slavePath()}),
                     PortExclusion(), QStringList {chassis[0]->slavePath()}});
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 8000);
    // A tab without a serial shows up as an empty string, so a count of zero means both chassis
    // have been read before their names and titles are compared.
    QTRY_COMPARE_WITH_TIMEOUT(shownSerials().count(QString()), 0, 3000);

    const QString mark = QStringLiteral("(симуляция)");
    for (int i = 0; i < 2; ++i) {
        // The title and the window's caption follow the current tab, so each tab has to be brought
        // to the front before they are checked against it.
        tabs()->setCurrentIndex(i);
        const bool simulated = qobject_cast<SettingsView *>(tabs()->widget(i))->device.model()
            == SearchDevice::TarselX;
        auto *name = tabs()
                         ->tabBar()
                         ->tabButton(i, QTabBar::LeftSide)
                         ->findChild<QLabel *>(QStringLiteral("deviceNameLbl"));
        QCOMPARE(name->text().endsWith(QStringLiteral(" ") + mark), simulated);
        QCOMPARE(title().endsWith(QStringLiteral(" ") + mark), simulated);
        QCOMPARE(window->windowTitle().contains(mark), simulated);
    }
}

// Under the searching text, one line per port the search could not use; a line goes when its port
// opens again.
void TestDeviceTabs::searchingPageExplainsPorts()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::TarselX, 12));
    chassis.back()->setSilent(true);
    QTemporaryDir links;
    // Nothing exists at this path yet, which gives the first kind of problem line. The chassis'
    // own path is excluded below and gives the second. The lines are expected in catalog order.
    const QString missing = links.filePath(QStringLiteral("ttyUSB9"));
    const QString excluded = chassis.front()->slavePath();
    window = std::make_unique<MainWindow>(
        SearchSetup {PortCatalog::fixed({missing, excluded}), PortExclusion({excluded}), {}});
    window->show();

    QTRY_VERIFY_WITH_TIMEOUT(portProblems()->isVisible(), 4000);
    QCOMPARE(portProblems()->text().split(QLatin1Char('\n')),
             QStringList({missing + QStringLiteral(": устройство не найдено"),
                          excluded + QStringLiteral(": исключён из поиска")}));
    QVERIFY(searching());

    // The missing path appears, naming a device that opens (silent, so no tab is made).
    QVERIFY(QFile::link(chassis.back()->slavePath(), missing));
    QTRY_COMPARE_WITH_TIMEOUT(portProblems()->text(),
                              excluded + QStringLiteral(": исключён из поиска"), 4000);
    QCOMPARE(tabs()->count(), 0);
}

// A chassis stuck in its boot loader is no chassis for the search, but the page says what it needs.
void TestDeviceTabs::searchingPageNamesAWaitingBootLoader()
{
    const Chassis stuck = stuckInItsBootLoader();
    QVERIFY(stuck);
    window = std::make_unique<MainWindow>(
        SearchSetup {PortCatalog::fixed({stuck->slavePath()}), PortExclusion(), {}});
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(
        portProblems()->text(),
        stuck->slavePath()
            + QStringLiteral(": ожидает прошивку — tarselctl update-firmware --recover"),
        8000);
    QVERIFY(searching());
    QCOMPARE(tabs()->count(), 0);
    // Being asked who it is must not push the chassis out of its boot loader: it still waits for
    // its firmware after the search has passed over it.
    QCOMPARE(stuck->state(), Sim::SimulatedChassis::State::BootLoader);
}

// The kernel's console and a line a getty holds are never opened; the searching page says why.
void TestDeviceTabs::searchingPageSaysWhyPortsAreLeftAlone()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::Tarsel, 12));
    FakeSystemTree system;
    QVERIFY(system.isValid());
    // tty0 is a device of its own; the console is the terminal it stands for.
    PseudoTerminal terminalZero;
    QVERIFY(terminalZero.isValid());
    system.addTty(QStringLiteral("tty0"), terminalZero.slavePath());
    system.setConsole(QStringLiteral("tty0"));
    // The console resolves in steps: the console is tty0, tty0 stands for the active terminal
    // tty2, and tty2 is the device behind the first chassis' path. So that path must be refused as
    // the console, though it is not named as such directly.
    system.addTty(QStringLiteral("tty2"), chassis[0]->slavePath());
    system.setActiveTerminal(QStringLiteral("tty2"));
    system.addProcess(4242, QStringLiteral("agetty"), chassis[1]->slavePath());
    SearchSetup setup;
    setup.catalog = PortCatalog::fixed({chassis[0]->slavePath(), chassis[1]->slavePath()});
    // The guard is given the fake sysfs and procfs, so the outcome depends on the entries made
    // above and not on the terminals and processes of the machine running the test.
    setup.guard = PortGuard({system.sysfs(), system.procfs()});
    window = std::make_unique<MainWindow>(setup);
    window->show();

    QTRY_VERIFY_WITH_TIMEOUT(portProblems()->isVisible(), 4000);
    QCOMPARE(
        portProblems()->text().split(QLatin1Char('\n')),
        QStringList({chassis[0]->slavePath() + QStringLiteral(": консоль ядра — не опрашивается"),
                     chassis[1]->slavePath()
                         + QStringLiteral(": занят другой программой (agetty, PID 4242)")}));
    // Zero received requests shows that the ports were refused before anything was sent, not tried
    // first and explained afterwards.
    QCOMPARE(chassis[0]->receivedCount(), 0);
    QCOMPARE(chassis[1]->receivedCount(), 0);
    QCOMPARE(tabs()->count(), 0);
}

// A chassis listed under its path and a link to it gets one tab, and the passes that follow never
// open it again under the other name.
void TestDeviceTabs::deviceAndItsLinkGiveOneTab()
{
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::TarselX, 12));
    chassis.back()->setSilent(true); // each probe of it marks a pass
    const QString path = chassis.front()->slavePath();
    // Set up before the window exists, so that the very first opening of the device is counted
    // too. The final count of one would otherwise miss it.
    OpenWatch opens(path);
    QVERIFY(opens.isValid());
    QTemporaryDir links;
    const QString byId = links.filePath(QStringLiteral("usb-adapter-if00-port0"));
    QVERIFY(QFile::link(path, byId));
    // The link comes first and again last, with the real path between them. Whichever name gives
    // the tab, the others must be recognised as the same device; comparing the names as text would
    // not be enough.
    window = std::make_unique<MainWindow>(
        PortCatalog::fixed({byId, path, chassis.back()->slavePath(), byId}));
    window->show();

    QTRY_COMPARE_WITH_TIMEOUT(shownSerials(), QStringList {QStringLiteral("PSN000000011")}, 10000);
    // Two more probes of the silent one: at least one whole pass after the tab came.
    const int probes = chassis.back()->receivedCount();
    // One further request could belong to the pass that was under way when the tab came. With the
    // second, the search has gone round the whole catalog once more, the link and the path
    // included.
    QTRY_VERIFY_WITH_TIMEOUT(chassis.back()->receivedCount() >= probes + 2, 15000);
    QCOMPARE(shownSerials(), QStringList {QStringLiteral("PSN000000011")});
    QCOMPARE(opens.opens(), 1);
}

void TestDeviceTabs::unsavedChangesAreMarked_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<QString>("lineText");
    QTest::addColumn<QString>("tooltipText");
    // The %1 is filled in later with the list of changes. The wording differs by model: a Tarsel-X
    // already runs a changed setting and lacks only the store, while the Tarsel texts speak of
    // changes not yet sent to the device.
    QTest::newRow("Tarsel-X") << Sim::Model::TarselX << QStringLiteral("Не сохранено: %1")
                              << QStringLiteral("Не сохранено в памяти устройства: %1");
    QTest::newRow("Tarsel") << Sim::Model::Tarsel << QStringLiteral("Не передано: %1")
                            << QStringLiteral("Не передано на устройство: %1");
}

// A module setting and the control module are marked until "Сохранить" has stored them.
void TestDeviceTabs::unsavedChangesAreMarked()
{
    QFETCH(Sim::Model, model);
    QFETCH(QString, lineText);
    QFETCH(QString, tooltipText);
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(model, 11));
    window = openWindow(chassis);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 1, 5000);
    auto *page = qobject_cast<SettingsView *>(tabs()->widget(0));
    auto *save = page->findChild<QPushButton *>(QStringLiteral("saveChangesBtn"));
    QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 3000);
    const QString name = page->device.name();
    QCOMPARE(unsavedMarks(tabs(), page),
             QStringList({name, QStringLiteral("Сохранить"), QString()}));

    // Read before the edit, as the reference for the end of the test, where the stored flag must
    // be the opposite of this value.
    const bool diagnosticOff = chassis.front()->storedSlot(0).diagnosticOff;
    switchDiagnostics(page);
    const QString slot0 = QStringLiteral("слот 0 (%1)").arg(page->device.module(0)->name());
    // The line beside the button names the slot alone, while the tooltip checked below also gives
    // the module's name in brackets.
    QCOMPARE(unsavedMarks(tabs(), page),
             QStringList({QStringLiteral("* ") + name, QStringLiteral("Сохранить *"),
                          lineText.arg(QStringLiteral("слот 0"))}));
    // Picks a module other than the current one, 2 if it is 1 and otherwise 1, so the call is a
    // real change. It adds to the list of unsaved items instead of replacing slot 0.
    page->changeControlModule(page->device.controlModule() == 1 ? 2 : 1);
    QCOMPARE(unsavedMarks(tabs(), page).at(2),
             lineText.arg(QStringLiteral("слот 0, контрольный модуль")));
    // The whole description: in the line's tooltip, the close question and the event log.
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("unsavedChangesLbl"))->toolTip(),
             tooltipText.arg(slot0 + QStringLiteral(", контрольный модуль")));
    QVERIFY(page->hasUnsavedChanges());

    QTest::mouseClick(save, Qt::LeftButton);
    // Storing takes an exchange with the chassis, so the marks go some time after the click. The
    // chassis' stored values are compared only after the page reports that nothing is left
    // unsaved.
    QTRY_VERIFY_WITH_TIMEOUT(!page->hasUnsavedChanges(), 5000);
    QCOMPARE(unsavedMarks(tabs(), page),
             QStringList({name, QStringLiteral("Сохранить"), QString()}));
    QCOMPARE(chassis.front()->storedSlot(0).diagnosticOff, !diagnosticOff);
    QCOMPARE(chassis.front()->storedControlModule(), page->device.controlModule());
}

void TestDeviceTabs::closingAsksOnceForUnsavedChassis_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("store all") << QMessageBox::Save;
    QTest::newRow("close without storing") << QMessageBox::Discard;
    QTest::newRow("cancel") << QMessageBox::Cancel;
}

void TestDeviceTabs::closingAsksOnceForUnsavedChassis()
{
    QFETCH(QMessageBox::StandardButton, answer);
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::Tarsel, 22));
    // The operator gave both chassis one name: the question tells them apart all the same.
    QFile stored(QStringLiteral("devices.xml"));
    QVERIFY(stored.open(QIODevice::WriteOnly));
    stored.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<devices>\n"
                 "<device type=\"Tarsel-X\" serial=\"PSN000000011\">Стойка</device>\n"
                 "<device type=\"Tarsel\" serial=\"00022\">Стойка</device>\n</devices>\n");
    // Closed before the window is built, so that the whole file is on disk when the window looks
    // up the names. It is written by relative name into the directory that init() made current.
    stored.close();
    window = openWindow(chassis);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 8000);
    QList<bool> diagnosticsOff;
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        auto *page = qobject_cast<SettingsView *>(tabs()->widget(i));
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QTableView *>()->isEnabled(), 3000);
        QCOMPARE(page->device.name(), QStringLiteral("Стойка"));
        switchDiagnostics(page);
        QVERIFY(page->hasUnsavedChanges());
        names << page->device.serialNumberText();
    }
    // Gathered in the order of the vector, not of the tabs, to match the loop over the chassis
    // below. The edits made above are not stored yet, so these are still the old values.
    for (const auto &one : chassis)
        diagnosticsOff << one->storedSlot(0).diagnosticOff;

    QStringList questions;
    QTimer answerer;
    // close() does not return while the question is open, so the answer has to come from a timer
    // that runs inside the box's event loop. Ticks that find no visible box are skipped, so one
    // box is not counted twice.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        questions << box->text();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Save));
        QCOMPARE(box->button(QMessageBox::Save)->text(), QStringLiteral("Сохранить все"));
        box->button(answer)->click();
    });
    answerer.start(10);
    const bool closed = window->close();
    QCOMPARE(questions.size(), 1);
    for (const QString &serial : names)
        QVERIFY2(questions.front().contains(QStringLiteral("«Стойка» (%1): слот 0").arg(serial)),
                 qPrintable(questions.front()));
    // Only Discard lets the window close at once. With Save, close() is refused for the moment and
    // the window closes by itself when the chassis have stored their changes; with Cancel it is
    // refused and the window stays.
    QCOMPARE(closed, answer == QMessageBox::Discard);
    if (answer == QMessageBox::Save)
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 8000);
    else
        QCOMPARE(window->isVisible(), answer == QMessageBox::Cancel);
    // Counted again after the delayed close, which must not ask a second time.
    QCOMPARE(questions.size(), 1);
    // Only Save changes what the chassis keep. A stored flag that was false becomes true after
    // Save, and stays false after Discard and Cancel.
    for (std::size_t i = 0; i < chassis.size(); ++i)
        QCOMPARE(chassis[i]->storedSlot(0).diagnosticOff,
                 answer == QMessageBox::Save ? !diagnosticsOff[int(i)] : diagnosticsOff[int(i)]);
    const QStringList dropped
        = logLines(workDir->path()).filter(QStringLiteral("Программа закрыта без сохранения"));
    // One line for each chassis whose changes were dropped, so two after Discard. A store or a
    // cancelled close drops nothing and must leave no such line.
    QCOMPARE(dropped.size(), answer == QMessageBox::Discard ? 2 : 0);
    if (answer == QMessageBox::Cancel) {
        for (int i = 0; i < 2; ++i)
            QVERIFY(qobject_cast<SettingsView *>(tabs()->widget(i))->hasUnsavedChanges());
    }
}

void TestDeviceTabs::ctrlTabSwitchesChassisWherever_data()
{
    QTest::addColumn<QString>("focused"); // the object name of the widget with the keyboard
    QTest::addColumn<bool>("modulePage");
    QTest::addColumn<bool>("backwards");
    // Three places for the keyboard, each in both directions, give six rows. The frequency box is
    // on a module page, so its rows have the test open that page first.
    for (const bool backwards : {false, true}) {
        const QString way = backwards ? QStringLiteral(", back") : QString();
        QTest::newRow(qPrintable(QStringLiteral("table") + way))
            << QStringLiteral("configTable") << false << backwards;
        QTest::newRow(qPrintable(QStringLiteral("name") + way))
            << QStringLiteral("name") << false << backwards;
        QTest::newRow(qPrintable(QStringLiteral("module's frequency") + way))
            << QStringLiteral("frequency") << true << backwards;
    }
}

void TestDeviceTabs::ctrlTabSwitchesChassisWherever()
{
    QFETCH(QString, focused);
    QFETCH(bool, modulePage);
    QFETCH(bool, backwards);
    std::vector<Chassis> chassis;
    for (quint32 serial = 1; serial <= 3; ++serial)
        chassis.push_back(makeChassis(Sim::Model::TarselX, serial));
    window = openWindow(chassis);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 3, 8000);
    // Starts on the middle one of three tabs, so both directions have a neighbour and both wrap
    // round. Forwards the index runs 1, 2, 0, 1 and backwards 1, 0, 2, 1.
    tabs()->setCurrentIndex(1);
    auto *page = qobject_cast<SettingsView *>(tabs()->widget(1));
    auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
    QTRY_VERIFY_WITH_TIMEOUT(table->isEnabled(), 3000);
    if (modulePage)
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, 0)).center());
    auto *target = page->findChild<QWidget *>(focused);
    QVERIFY(target && target->isVisible());
    target->setFocus();
    QVERIFY(target->hasFocus());
    // A table uses the Tab key itself to move between cells. The marked cell is checked again
    // after the first key press, to show that the shortcut did not also move inside the table.
    if (auto *view = qobject_cast<QTableView *>(target))
        view->setCurrentIndex(view->model()->index(2, 1));

    const auto press = [&](QWidget *where) {
        // Qt reports Tab with Shift held as Key_Backtab, so the backward shortcut is sent in that
        // form, still with both modifiers.
        if (backwards)
            QTest::keyClick(where, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(where, Qt::Key_Tab, Qt::ControlModifier);
    };
    press(target);
    QCOMPARE(tabs()->currentIndex(), backwards ? 0 : 2);
    if (auto *view = qobject_cast<QTableView *>(target))
        QCOMPARE(view->currentIndex(), view->model()->index(2, 1));
    // Around the end, wherever the keyboard went with the tab.
    press(QApplication::focusWidget() ? QApplication::focusWidget() : window.get());
    QCOMPARE(tabs()->currentIndex(), backwards ? 2 : 0);
    press(QApplication::focusWidget() ? QApplication::focusWidget() : window.get());
    QCOMPARE(tabs()->currentIndex(), 1);
}

void TestDeviceTabs::closingTakesTheEditInItsField_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("typed"); // typed without Enter, or stepped with the arrow key
    QTest::addColumn<quint32>("chosenKHz");
    for (const bool typed : {true, false}) {
        const char *how = typed ? "typed" : "stepped";
        // Typing 195 into the box means 195000 kHz. Stepping starts from the 175250 kHz that the
        // chassis has stored and adds 50, giving 175300.
        const quint32 kHz = typed ? 195000 : 175300;
        QTest::newRow(qPrintable(QStringLiteral("%1, store all").arg(QLatin1String(how))))
            << QMessageBox::Save << typed << kHz;
        QTest::newRow(qPrintable(QStringLiteral("%1, without storing").arg(QLatin1String(how))))
            << QMessageBox::Discard << typed << kHz;
        QTest::newRow(qPrintable(QStringLiteral("%1, cancel").arg(QLatin1String(how))))
            << QMessageBox::Cancel << typed << kHz;
    }
}

// A frequency still in its box when the window's X is clicked is an unsaved edit like any other:
// the question names it and the chassis ends up as answered.
void TestDeviceTabs::closingTakesTheEditInItsField()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, typed);
    QFETCH(quint32, chosenKHz);
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    window = openWindow(chassis);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 1, 5000);
    auto *page = qobject_cast<SettingsView *>(tabs()->widget(0));
    auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
    QTRY_VERIFY_WITH_TIMEOUT(table->isEnabled(), 3000);
    const quint32 before = chassis.front()->storedSlot(0).frequency;
    // The expected result of the arrow key is worked out from this value, so a changed demo setup
    // fails here and not in a confusing way further down.
    QCOMPARE(before, quint32(175250));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 0)).center());
    auto *spin = page->findChild<QDoubleSpinBox *>(QStringLiteral("frequency"));
    QVERIFY(spin && spin->isVisible());
    spin->setFocus();
    QVERIFY(spin->hasFocus());
    if (typed) {
        // Selects the old number so that the typed digits replace it. No Enter follows, which
        // leaves the value as an edit still under way.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("195"));
    } else {
        QTest::keyClick(spin, Qt::Key_Up);
    }
    // Still in the box: nothing has been taken from it yet.
    QVERIFY(!page->hasUnsavedChanges());

    QStringList questions;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        questions << box->text();
        box->button(answer)->click();
    });
    answerer.start(10);
    // The window must take the value out of the box before it decides whether there is anything to
    // ask. Otherwise it would find no unsaved changes and close without a question.
    const bool closed = window->close();
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.front().contains(QStringLiteral("слот 0")), qPrintable(questions.front()));
    QCOMPARE(closed, answer == QMessageBox::Discard);
    if (answer == QMessageBox::Save)
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 8000);
    else
        QCOMPARE(window->isVisible(), answer == QMessageBox::Cancel);
    QCOMPARE(questions.size(), 1);
    // A Tarsel-X runs a module's setting as soon as it is chosen; only the store keeps it.
    QTRY_COMPARE_WITH_TIMEOUT(chassis.front()->slot(0).frequency, chosenKHz, 3000);
    // With 195 typed and Discard answered, the chassis runs at 195000 but still has 175250 stored.
    // After Save both values are 195000.
    QCOMPARE(chassis.front()->storedSlot(0).frequency,
             answer == QMessageBox::Save ? chosenKHz : before);
    const QStringList dropped
        = logLines(workDir->path()).filter(QStringLiteral("Программа закрыта без сохранения"));
    QCOMPARE(dropped.size(), answer == QMessageBox::Discard ? 1 : 0);
    if (answer == QMessageBox::Cancel) {
        QVERIFY(page->hasUnsavedChanges());
        // The operator goes on in the box they were in.
        // The operator goes on in the box they were in (the window gives it the keyboard once
        // it is active again).
        QCOMPARE(window->focusWidget(), spin);
    }
}

// A logout or shutdown sends SIGTERM: the program ends through its event loop, and the chassis'
// event log says what was not stored, as a close without storing does.
void TestDeviceTabs::terminationLogsUnsavedChanges_data()
{
    QTest::addColumn<int>("signalNumber");
#ifdef Q_OS_UNIX
    QTest::newRow("SIGTERM (logout, shutdown)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl-C)") << int(SIGINT);
#endif
}

void TestDeviceTabs::terminationLogsUnsavedChanges()
{
#ifndef Q_OS_UNIX
    QSKIP("SIGTERM and SIGINT are Unix signals");
#else
    QFETCH(int, signalNumber);
    std::vector<Chassis> chassis;
    chassis.push_back(makeChassis(Sim::Model::TarselX, 11));
    chassis.push_back(makeChassis(Sim::Model::Tarsel, 22));
    window = openWindow(chassis);
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, 8000);
    // Only the first tab's chassis is edited; the other is there to show that a chassis without
    // changes gets no line in its log.
    auto *edited = qobject_cast<SettingsView *>(tabs()->widget(0));
    QTRY_VERIFY_WITH_TIMEOUT(edited->findChild<QTableView *>()->isEnabled(), 3000);
    switchDiagnostics(edited);
    QVERIFY(edited->hasUnsavedChanges());
    // Noted while the page still exists. It is needed after the window is gone, to tell whose log
    // file holds the line.
    const QString serial = edited->device.serialNumberText();
    auto *untouched = qobject_cast<SettingsView *>(tabs()->widget(1));
    QTRY_VERIFY_WITH_TIMEOUT(untouched->findChild<QTableView *>()->isEnabled(), 3000);

    // Must exist before the signal is sent: by default SIGTERM and SIGINT end the process, and the
    // test program would go with them.
    TerminationSignal termination;
    // Destroys the window without calling close(), so no question can come up. What was not stored
    // has to be logged on this path as well.
    connect(&termination, &TerminationSignal::received, this, [this] { window.reset(); });
    QCOMPARE(::kill(::getpid(), signalNumber), 0);
    // The notice arrives through the event loop and not inside kill(), so the window's end is
    // waited for.
    QTRY_VERIFY(!window);

    const QDir logs(workDir->filePath(QStringLiteral("logs")));
    QStringList dropped;
    QStringList files;
    // Goes through the files one by one, unlike logLines(), because the file name matters too: it
    // begins with the serial number of the chassis it belongs to.
    for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(logs.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll())
                                      .split(QLatin1Char('\n'))
                                      .filter(QStringLiteral("Программа закрыта без сохранения"));
        dropped << lines;
        if (!lines.isEmpty())
            files << name;
    }
    QCOMPARE(dropped.size(), 1);
    QVERIFY2(dropped.front().contains(QStringLiteral("слот 0")), qPrintable(dropped.front()));
    QVERIFY2(files.front().startsWith(serial), qPrintable(files.front()));
#endif
}

void TestDeviceTabs::everyOverviewInSight_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("compact");
    QTest::newRow("one chassis: the full overview") << 1 << false;
    QTest::newRow("four chassis: compact overviews") << 4 << true;
}

// At the window's default (and smallest) size every chassis' name and status badge is in sight,
// the alarm of the last one included, and the wheel over the overviews switches nothing.
void TestDeviceTabs::everyOverviewInSight()
{
    QFETCH(int, count);
    QFETCH(bool, compact);
    std::vector<Chassis> chassis;
    for (int i = 0; i < count; ++i)
        chassis.push_back(makeChassis(Sim::Model::TarselX, quint32(31 + i)));
    window = openWindow(chassis);
    window->resize(window->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The limit grows with the number of chassis to be found, 4 seconds for one and 16 for four.
    QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), count, 4000 * count);
    // The last chassis' serial, made from the same numbers as above: 31 for a single chassis, 34
    // for four, which gives PSN000000034. The pattern leaves room for exactly two digits.
    const QString alarmed = QStringLiteral("PSN0000000%1").arg(31 + count - 1);
    QTRY_VERIFY_WITH_TIMEOUT(shownSerials().contains(alarmed), 3000);
    chassis.back()->setNotResponding(0, true);

    QTabBar *bar = tabs()->tabBar();
    for (int i = 0; i < count; ++i) {
        auto *overview = qobject_cast<MiniView *>(bar->tabButton(i, QTabBar::LeftSide));
        QVERIFY(overview);
        // The alarmed chassis is recognised by its serial, because it need not stand in the last
        // tab.
        const bool last
            = qobject_cast<SettingsView *>(tabs()->widget(i))->device.serialNumberText() == alarmed;
        auto *badge = overview->findChild<QLabel *>(QStringLiteral("deviceStatus"));
        if (last)
            QTRY_COMPARE_WITH_TIMEOUT(badge->text(), QStringLiteral("Авария: 0"), 4000);
        // Name, badge and radio buttons inside the tab bar's part of the window.
        const QRect inSight = QRect(bar->mapTo(window.get(), QPoint(0, 0)), bar->size())
                                  .intersected(window->rect());
        for (QWidget *part : {static_cast<QWidget *>(badge),
                              overview->findChild<QWidget *>(QStringLiteral("deviceNameLbl")),
                              overview->findChild<QWidget *>(QStringLiteral("control_15"))}) {
            QVERIFY(part->isVisible());
            const QRect rect(part->mapTo(window.get(), QPoint(0, 0)), part->size());
            QVERIFY2(inSight.contains(rect),
                     qPrintable(QStringLiteral("tab %1: %2 at %3,%4 %5x%6 outside %7x%8")
                                    .arg(i)
                                    .arg(part->objectName())
                                    .arg(rect.x())
                                    .arg(rect.y())
                                    .arg(rect.width())
                                    .arg(rect.height())
                                    .arg(inSight.width())
                                    .arg(inSight.height())));
        }
    }
    for (int i = 0; i < count; ++i)
        QCOMPARE(qobject_cast<MiniView *>(bar->tabButton(i, QTabBar::LeftSide))->isCompact(),
                 compact);

    // The wheel over the overviews leaves the chassis shown as it is.
    const int current = tabs()->currentIndex();
    // 120 is one notch of a common mouse wheel, and the sign is its direction. Both directions are
    // tried because at either end of the bar a step one way would have nowhere to go and would
    // show nothing.
    for (int delta : {-120, 120, -120}) {
        const QPoint at = bar->tabRect(count - 1).center();
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered straight to the tab bar and handled before the call returns, so the current
        // tab can be compared without waiting.
        QApplication::sendEvent(bar, &wheel);
        QCOMPARE(tabs()->currentIndex(), current);
    }
}

// Supplies a main() with a QApplication, which the widgets need. The generated moc file is
// included after it because the test class, with its Q_OBJECT, is defined in this source file and
// not in a header.
QTEST_MAIN(TestDeviceTabs)
#include "tst_devicetabs.moc"
