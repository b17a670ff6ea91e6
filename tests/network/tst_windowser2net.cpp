// The window with chassis behind Debian's ser2net (raw TCP and RFC 2217) and one on a local port:
// one search finds all three, edits and stores reach the chassis behind the server, and a firmware
// update through a raw TCP port is refused before anything is asked or sent.

#include "EventLog.h"
#include "FirmwareUpdateFlow.h"
#include "MainWindow.h"
#include "PortCatalog.h"
#include "Ser2Net.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "StartUp.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabWidget>
#include <memory>

using Sim::SimulatedChassis;

namespace {

// Gives each chassis a serial number before any search can read it, because the tests find a page
// by that number. Validity isn't checked here, so callers test isValid() before they use
// slavePath().
std::unique_ptr<SimulatedChassis> makeChassis(Sim::Model model, quint32 serial)
{
    auto chassis = std::make_unique<SimulatedChassis>(model);
    chassis->setLiving(false);
    chassis->setSerialNumber(serial);
    return chassis;
}

} // namespace

class TestWindowSer2Net : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void chassisBehindServersAndLocal();
    void updateThroughRawTcpIsRefused();

private:
    SettingsView *pageOf(const QString &serial) const;
    // Starts the window over the server's ports and a local one; true once every tab is read.
    bool open(const QStringList &ports, int tabs);

    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<MainWindow> window;
};

// A failure here makes Qt Test skip the test functions, so a machine without ser2net gives one
// clear message instead of a timeout in each test.
void TestWindowSer2Net::initTestCase()
{
    StartUp::setIdentity();
    if (!Ser2Net::isInstalled())
        QFAIL("ser2net is not installed (make deps installs it)");
}

// Runs before open() builds the window, so files the program creates by relative path land in a
// fresh directory for each test.
void TestWindowSer2Net::init()
{
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(workDir->path()));
    EventLog::setDefaultBaseDirectory(workDir->path());
}

// The order matters: the window goes first, while its directory still exists, and the process
// leaves the directory before QTemporaryDir deletes it. The server and the simulated chassis are
// locals of the test, so they are already gone when the window is destroyed here.
void TestWindowSer2Net::cleanup()
{
    window.reset();
    EventLog::setDefaultBaseDirectory(QString());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    workDir.reset();
}

// Searches by serial number because the tests assume no tab order. The window must exist; a
// missing tab widget or an unknown serial gives null.
SettingsView *TestWindowSer2Net::pageOf(const QString &serial) const
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabs"));
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        auto *page = qobject_cast<SettingsView *>(tabs->widget(i));
        if (page && page->device.serialNumberText() == serial)
            return page;
    }
    return nullptr;
}

bool TestWindowSer2Net::open(const QStringList &ports, int tabs)
{
    // The fixed catalog limits the search to the given ports, so serial ports of the machine
    // running the test can't add tabs.
    window = std::make_unique<MainWindow>(PortCatalog::fixed(ports));
    window->show();
    auto *tabWidget = window->findChild<QTabWidget *>(QStringLiteral("tabs"));
    return QTest::qWaitFor(
        [&] {
            // The count must match exactly: a surplus tab makes the wait time out just as a
            // missing one does.
            if (tabWidget->count() != tabs)
                return false;
            for (int i = 0; i < tabs; ++i) {
                auto *page = qobject_cast<SettingsView *>(tabWidget->widget(i));
                // Named once its full read has come.
                if (!page || page->device.name().isEmpty())
                    return false;
            }
            return true;
        },
        10000);
}

void TestWindowSer2Net::chassisBehindServersAndLocal()
{
    auto behindRaw = makeChassis(Sim::Model::TarselX, 31);
    auto behindTelnet = makeChassis(Sim::Model::TarselX, 32);
    auto local = makeChassis(Sim::Model::Tarsel, 33);
    QVERIFY(behindRaw->isValid() && behindTelnet->isValid() && local->isValid());
    // The order of this list sets the indexes for portName(): 0 is the raw port, 1 the telnet one.
    Ser2Net server(
        {{Ser2Net::Raw, behindRaw->slavePath()}, {Ser2Net::Telnet, behindTelnet->slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    QVERIFY(open({server.portName(0), local->slavePath(), server.portName(1)}, 3));
    QVERIFY(pageOf(QStringLiteral("PSN000000031")));
    QVERIFY(pageOf(QStringLiteral("PSN000000032")));
    QVERIFY(pageOf(QStringLiteral("00033")));

    // Each chassis behind a server is polled, and an edit and a store reach it.
    for (SimulatedChassis *chassis : {behindRaw.get(), behindTelnet.get()}) {
        // The prefix leaves room for exactly two digits: serial 31 gives PSN000000031. A serial of
        // another length would need different padding.
        SettingsView *page = pageOf(QStringLiteral("PSN0000000%1").arg(chassis->serialNumber()));
        QVERIFY(page);
        const int polled = chassis->receivedCount();
        // At least three more commands must arrive, so one already on its way when the count was
        // taken can't pass for continued polling.
        QTRY_VERIFY_WITH_TIMEOUT(chassis->receivedCount() > polled + 2, 5000);
        // Picks a value that differs from the present one (1 becomes 2, anything else becomes 1);
        // otherwise the wait below would succeed without any edit.
        const int edited = chassis->controlModule() == 1 ? 2 : 1;
        page->changeControlModule(edited);
        QTRY_COMPARE_WITH_TIMEOUT(chassis->controlModule(), edited, 5000);
        // The edit has reached the working configuration but not the stored one, so the next wait
        // can only be satisfied by the store.
        QVERIFY(chassis->storedControlModule() != edited);
        page->storeConfiguration();
        QTRY_COMPARE_WITH_TIMEOUT(chassis->storedControlModule(), edited, 5000);
        // Waited for separately, since the chassis can hold the new value before the page has
        // handled the answer.
        QTRY_VERIFY_WITH_TIMEOUT(!page->hasUnsavedChanges(), 5000);
    }
}

void TestWindowSer2Net::updateThroughRawTcpIsRefused()
{
    auto behindRaw = makeChassis(Sim::Model::TarselX, 41);
    QVERIFY(behindRaw->isValid());
    Ser2Net server({{Ser2Net::Raw, behindRaw->slavePath()}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(open({server.portName(0)}, 1));
    SettingsView *page = pageOf(QStringLiteral("PSN000000041"));
    QVERIFY(page);
    auto *flow = page->findChild<FirmwareUpdateFlow *>();
    QVERIFY(flow);
    bool asked = false;
    // Stands in for the file dialog and records whether the flow got as far as asking. The empty
    // name means no file was chosen.
    flow->setFileChooser([&asked](QWidget *) {
        asked = true;
        return QString();
    });

    QString told;
    QTimer answer;
    answer.setInterval(50);
    // A modal message box would hold up chooseAndStart() in its own event loop, where this timer
    // still fires. It has to be running before the call; each box's text is kept and the box is
    // accepted, so the call can return.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    answer.start();
    flow->chooseAndStart();
    answer.stop();

    QVERIFY2(told.contains(QStringLiteral("rfc2217://")), qPrintable(told));
    QVERIFY2(told.contains(server.portName(0)), qPrintable(told));
    QVERIFY(!asked);
    QVERIFY(!flow->isBusy());
    // The chassis was never restarted, and the page goes on polling it.
    QCOMPARE(behindRaw->state(), SimulatedChassis::State::Application);
    const int polled = behindRaw->receivedCount();
    QTRY_VERIFY_WITH_TIMEOUT(behindRaw->receivedCount() > polled + 2, 5000);
    QVERIFY(pageOf(QStringLiteral("PSN000000041")));
}

QTEST_MAIN(TestWindowSer2Net)
#include "tst_windowser2net.moc"
