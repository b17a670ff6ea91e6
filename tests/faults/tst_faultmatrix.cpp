#include "DeviceSearch.h"
#include "EventLog.h"
#include "FaultBench.h"
#include "FirmwareImage.h"
#include "FirmwareUpdateFlow.h"
#include "FrequencyText.h"
#include "LostChassisPage.h"
#include "MainWindow.h"
#include "MiniView.h"
#include "Module.h"
#include "ModuleView.h"
#include "PseudoTerminal.h"
#include "ScriptedPeer.h"
#include "SettingsView.h"
#include "SimulatedChassis.h"
#include "StartUp.h"
#include "XmlSerializer.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A process that only waits for its chassis stays far below this share of one core: a few per
// cent, the simulator and the widgets included, also under the address sanitizer. A thread
// spinning on a dead port takes every slice it gets, at least half a core even when the two
// cores of a loaded machine are shared with another test.
constexpr double SpinBound = 0.25;
// How long the program is watched while the port is dead: longer than a search pass (a 1 s
// reply window and a 1 s pause), so the search has probed the port again.
constexpr int DeadWindowMs = 2500;
// The search finds a chassis within one pass over its catalog; under load it can take longer.
constexpr int FindTimeoutMs = 10000;
// A failing exchange gives up after two transmissions of 2 s; then the queued outcome arrives.
constexpr int DropTimeoutMs = 9000;

const QString GivenName = QStringLiteral("Стойка 7");
const QString StartLine = QStringLiteral("Начало работы с устройством");
const QString ChangeLine = QStringLiteral("изменилось");

// A fault switched on at a chassis that has a tab (the simulator's fault switches).
using ChassisFault = std::function<void(Sim::SimulatedChassis &)>;
// What the operator does on the chassis' page to make it talk.
using OperatorChange = std::function<void(SettingsView *page)>;
// Makes a port that holds no chassis and returns its path; what must outlive the window goes to
// `keep`.
using ForeignPort
    = std::function<QString(const QString &workDir, std::vector<std::shared_ptr<void>> &keep)>;

quint32 serialOf(Sim::Model model)
{
    return model == Sim::Model::TarselX ? 11 : 22;
}

QString serialText(Sim::Model model)
{
    return model == Sim::Model::TarselX ? QStringLiteral("PSN000000011") : QStringLiteral("00022");
}

QString modelName(Sim::Model model)
{
    return model == Sim::Model::TarselX ? QStringLiteral("Tarsel-X") : QStringLiteral("Tarsel");
}

// Silent until the chassis has ignored one request, then answering again: the program's next
// transmission of the same request is answered.
void silentForOneRequest(Sim::SimulatedChassis &chassis)
{
    const int seen = chassis.receivedCount();
    chassis.setSilent(true);
    if (!QTest::qWaitFor([&chassis, seen] { return chassis.receivedCount() > seen; }, 5000))
        QWARN("the chassis was not asked anything while silent");
    chassis.setSilent(false);
}

// A peer on a pseudo-terminal that answers each request frame with what `answer` gives.
ForeignPort peer(std::function<QByteArray(const QByteArray &request)> answer)
{
    return [answer](const QString &, std::vector<std::shared_ptr<void>> &keep) {
        auto scripted = std::make_shared<ScriptedPeer>([answer](const QByteArray &request) {
            const QByteArray bytes = answer(request);
            return bytes.isEmpty() ? QList<ScriptedPeer::Reply> {}
                                   : QList<ScriptedPeer::Reply> {{bytes, 0}};
        });
        keep.push_back(scripted);
        return scripted->portPath();
    };
}

QByteArray identifyReply(const QByteArray &request, const QByteArray &data)
{
    return quint8(request.at(2)) == 4 ? ScriptedPeer::frame(4, data) : QByteArray();
}

// "Сохранить": the whole configuration goes to the chassis' non-volatile memory.
void storeConfiguration(SettingsView *page)
{
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("saveChangesBtn")),
                      Qt::LeftButton);
}

// Opens the page of the module in slot 0 and switches its diagnostics: one module setting goes to
// the chassis (a Tarsel-X's).
void changeModuleSetting(SettingsView *page)
{
    auto *table = page->findChild<QTableView *>(QStringLiteral("configTable"));
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    auto *module = qobject_cast<ModuleView *>(
        page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentWidget());
    if (!module)
        return;
    auto *diagnostic = module->findChild<QComboBox *>(QStringLiteral("diagnostic"));
    diagnostic->setFocus();
    QTest::keyClick(diagnostic, Qt::Key_Down);
}

// "(обновить)" with a firmware file newer than the chassis' own (16 blocks).
void updateFirmware(SettingsView *page)
{
    const QString path = QDir::current().filePath(QStringLiteral("newer.bsk"));
    if (!Sim::FirmwareImage::generate(16, 264, 0x1400).write(path))
        return;
    auto *flow = page->findChild<FirmwareUpdateFlow *>();
    flow->setFileChooser([path](QWidget *) { return path; });
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("updateFirmwareBtn")),
                      Qt::LeftButton);
}

// Answers every modal dialog the program opens (a message box with Ok, any other dialog with
// Cancel) and keeps its text (a message box's) or title. A dialog stays open while `keepOpen` says
// so, as when the operator has stepped away; `whileOpen` runs once it is shown.
class ModalDialogs : public QObject
{
public:
    ModalDialogs()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // A progress dialog is the program's to close.
            if (!dialog || qobject_cast<QProgressDialog *>(dialog))
                return;
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (dialog != shown) {
                texts << (box ? box->text() : dialog->windowTitle());
                shown = dialog;
                if (whileOpen)
                    whileOpen();
            }
            if (keepOpen && keepOpen())
                return;
            if (box)
                box->done(QMessageBox::Ok);
            else if (!(answer && answer(dialog)))
                dialog->reject();
        });
        timer.start(20);
    }
    QStringList texts;
    std::function<void()> whileOpen;
    std::function<bool()> keepOpen;
    // Answers a dialog other than a message box in place of Cancel; false leaves it to Cancel.
    std::function<bool(QDialog *)> answer;

private:
    QTimer timer;
    QPointer<QDialog> shown;
};

} // namespace

Q_DECLARE_METATYPE(ChassisFault)
Q_DECLARE_METATYPE(ForeignPort)
Q_DECLARE_METATYPE(OperatorChange)
Q_DECLARE_METATYPE(Sim::Model)

// The whole program, offscreen, against chassis that misbehave: one row per fault. Every row
// checks that the program neither crashes, hangs nor spins, that the chassis keeps its tab or is
// dropped and found again as the protocol says, and that its name and event log survive.
class TestFaultMatrix : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Faults the link rides out: the chassis keeps its tab.
    void lostReply_data();
    void lostReply() { checkPassingFault(); }
    void damagedReply_data();
    void damagedReply() { checkPassingFault(); }
    // Faults that last: the chassis is dropped, and found again once the fault is gone.
    void silencedChassis_data();
    void silencedChassis() { checkLastingFault(); }
    void damagedEveryReply_data();
    void damagedEveryReply() { checkLastingFault(); }
    // The chassis answers an operator's change with a refusal or an unexpected status, or not.
    void answeredChange_data();
    void answeredChange();
    void goneWhileDialogOpen_data();
    void goneWhileDialogOpen();
    void restoreAfterUnplug();
    void vanishingDevice_data();
    void vanishingDevice();
    void lostMidUpdateKeepsItsAlarm();
    void portWithoutChassis_data();
    void portWithoutChassis();
    void identificationOnlyPortRests();
    // The operator presses keys and buttons while a firmware update runs.
    void updateWhileOperatorPresses_data();
    void updateWhileOperatorPresses();
    // A chassis lost with edits not yet stored in it.
    void lostWithUnsavedChanges_data();
    void lostWithUnsavedChanges();

private:
    void checkPassingFault();
    void checkLastingFault();
    Sim::SimulatedChassis *plugChassis(Sim::Model model);
    void openWindow(const QStringList &paths, int portRestMs = DeviceSearch::DefaultRestMs);
    void closeWindow() { window.reset(); }
    QTabWidget *tabs() const { return window->findChild<QTabWidget *>(QStringLiteral("tabs")); }
    bool searching() const
    {
        return window->findChild<QLabel *>(QStringLiteral("mainWindowEmptyLbl"))->isVisible();
    }
    // The page of the chassis with that serial number text once its full read is applied.
    SettingsView *chassisPage(const QString &serial) const;
    // Tabs of chassis that answer; the lost chassis' tab of that serial number text, if shown.
    int connectedTabs() const;
    LostChassisPage *lostTab(const QString &serial) const;
    // The chassis' tab after it stopped answering: the one tab, with its last known state.
    void checkKeptAsLost(Sim::Model model);
    // Finds the chassis, names it, and notes the event log so far.
    SettingsView *connectNamed(Sim::Model model, QStringList *logSoFar);
    // After the window has closed: the log kept every earlier line and holds `starts` start
    // blocks and no change line; "devices.xml" holds the given name.
    void checkRecords(Sim::Model model, const QStringList &logSoFar, int starts);
    // Unplugs the chassis but keeps its terminal's number taken until the test ends: a freed
    // number goes to the next terminal opened on the machine (another test's), which the search,
    // still scanning the old path, would otherwise probe.
    void unplugKeepingPath(Sim::SimulatedChassis &going);

    std::unique_ptr<QTemporaryDir> workDir;
    std::vector<std::shared_ptr<void>> foreign;
    std::vector<int> heldPaths;
    std::vector<std::unique_ptr<Sim::SimulatedChassis>> chassis;
    std::shared_ptr<ChangingCatalog> catalog;
    std::unique_ptr<MainWindow> window;
};

void TestFaultMatrix::initTestCase()
{
    StartUp::setIdentity();
}

void TestFaultMatrix::init()
{
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    QVERIFY(QDir::setCurrent(workDir->path()));
    EventLog::setDefaultBaseDirectory(workDir->path());
}

void TestFaultMatrix::cleanup()
{
    // The window first: its chassis' ports close before the chassis go.
    window.reset();
    catalog.reset();
    chassis.clear();
    foreign.clear();
    for (const int fd : heldPaths)
        ::close(fd);
    heldPaths.clear();
    EventLog::setDefaultBaseDirectory(QString());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    workDir.reset();
}

Sim::SimulatedChassis *TestFaultMatrix::plugChassis(Sim::Model model)
{
    auto plugged = std::make_unique<Sim::SimulatedChassis>(Sim::ChassisSetup::demo(model));
    if (!plugged->isValid())
        return nullptr;
    plugged->setLiving(false);
    plugged->setSerialNumber(serialOf(model));
    chassis.push_back(std::move(plugged));
    return chassis.back().get();
}

void TestFaultMatrix::openWindow(const QStringList &paths, int portRestMs)
{
    catalog = std::make_shared<ChangingCatalog>(paths);
    window = std::make_unique<MainWindow>(
        SearchSetup {catalog, PortExclusion(), QStringList(), portRestMs});
    window->show();
}

void TestFaultMatrix::unplugKeepingPath(Sim::SimulatedChassis &going)
{
    const int fd
        = ::open(going.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0)
        heldPaths.push_back(fd);
    going.unplug();
}

SettingsView *TestFaultMatrix::chassisPage(const QString &serial) const
{
    for (int i = 0; i < tabs()->count(); ++i) {
        auto *page = qobject_cast<SettingsView *>(tabs()->widget(i));
        if (page && page->device.serialNumberText() == serial
            && page->findChild<QLineEdit *>(QStringLiteral("name"))->isEnabled())
            return page;
    }
    return nullptr;
}

int TestFaultMatrix::connectedTabs() const
{
    int count = 0;
    for (int i = 0; i < tabs()->count(); ++i)
        count += qobject_cast<SettingsView *>(tabs()->widget(i)) ? 1 : 0;
    return count;
}

LostChassisPage *TestFaultMatrix::lostTab(const QString &serial) const
{
    for (int i = 0; i < tabs()->count(); ++i) {
        auto *lost = qobject_cast<LostChassisPage *>(tabs()->widget(i));
        if (lost && lost->serialNumber() == serial)
            return lost;
    }
    return nullptr;
}

void TestFaultMatrix::checkKeptAsLost(Sim::Model model)
{
    QCOMPARE(connectedTabs(), 0);
    QCOMPARE(tabs()->count(), 1);
    LostChassisPage *lost = lostTab(serialText(model));
    QVERIFY(lost);
    QCOMPARE(tabs()->currentWidget(), lost);
    QCOMPARE(lost->title(), QStringLiteral("«%1» (%2)").arg(GivenName, serialText(model)));
    auto *overview = qobject_cast<MiniView *>(tabs()->tabBar()->tabButton(0, QTabBar::LeftSide));
    QVERIFY(overview && overview->isLost() && overview->isVisible());
    QVERIFY(!searching());
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
}

SettingsView *TestFaultMatrix::connectNamed(Sim::Model model, QStringList *logSoFar)
{
    Sim::SimulatedChassis *plugged = plugChassis(model);
    if (!plugged)
        return nullptr;
    openWindow({plugged->slavePath()});
    const QString serial = serialText(model);
    if (!QTest::qWaitFor([&] { return chassisPage(serial) != nullptr; }, FindTimeoutMs))
        return nullptr;
    SettingsView *page = chassisPage(serial);
    auto *name = page->findChild<QLineEdit *>(QStringLiteral("name"));
    name->setText(GivenName);
    Q_EMIT name->editingFinished();
    *logSoFar = logLines(workDir->path());
    return page->device.name() == GivenName ? page : nullptr;
}

void TestFaultMatrix::checkRecords(Sim::Model model, const QStringList &logSoFar, int starts)
{
    QVERIFY(!window);
    const QStringList lines = logLines(workDir->path());
    QVERIFY2(lines.size() >= logSoFar.size(), "the event log lost lines");
    QCOMPARE(lines.mid(0, logSoFar.size()), logSoFar);
    const QStringList startLines = lines.filter(StartLine);
    QCOMPARE(startLines.size(), starts);
    // Nothing changed at the chassis, so nothing may be written as a change.
    QCOMPARE(lines.filter(ChangeLine), QStringList());
    // A chassis found again is greeted by the name it was given.
    if (starts > 1)
        QVERIFY2(startLines.last().endsWith(QStringLiteral("\"%1\"").arg(GivenName)),
                 qPrintable(startLines.last()));
    QCOMPARE(storedNames(workDir->path()).value(modelName(model)).value(serialText(model)),
             GivenName);
}

// ---- Faults the link rides out: the chassis keeps its tab ------------------------------------

namespace {

using M = Sim::Model;
using C = Sim::SimulatedChassis;

void addPassingColumns()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<ChassisFault>("fault");
    // The fault costs a deadline: a request is sent a second time.
    QTest::addColumn<bool>("sentAgain");
}

void addLastingColumns()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<ChassisFault>("fault");
}

} // namespace

void TestFaultMatrix::lostReply_data()
{
    addPassingColumns();
    QTest::newRow("silence for one request")
        << M::TarselX << ChassisFault(silentForOneRequest) << true;
    QTest::newRow("one dropped reply")
        << M::TarselX << ChassisFault([](C &c) { c.dropReplies(1); }) << true;
    QTest::newRow("one dropped reply, Tarsel")
        << M::Tarsel << ChassisFault([](C &c) { c.dropReplies(1); }) << true;
    QTest::newRow("every reply late within the deadline")
        << M::Tarsel << ChassisFault([](C &c) { c.setReplyDelay(1000); }) << false;
    // The late reply to the first transmission answers the second one.
    QTest::newRow("every reply late beyond the first deadline")
        << M::Tarsel << ChassisFault([](C &c) { c.setReplyDelay(2500); }) << true;
}

void TestFaultMatrix::damagedReply_data()
{
    addPassingColumns();
    QTest::newRow("noise bytes before every reply")
        << M::TarselX
        << ChassisFault([](C &c) { c.setNoise(QByteArray::fromHex("00ff135a3c02"), -1); }) << false;
    // A start byte in the noise makes the reader take the real reply for the rest of a frame.
    QTest::newRow("noise with a start byte before one reply")
        << M::TarselX << ChassisFault([](C &c) { c.setNoise(QByteArray::fromHex("a5ff"), 1); })
        << true;
    // Every reply then waits for the second transmission, which finds the first reply whole.
    QTest::newRow("start byte in the noise before every reply, Tarsel")
        << M::Tarsel << ChassisFault([](C &c) { c.setNoise(QByteArray::fromHex("a5ff"), -1); })
        << true;
    QTest::newRow("bad checksum") << M::TarselX << ChassisFault([](C &c) { c.corruptChecksums(1); })
                                  << true;
    QTest::newRow("wrong command")
        << M::TarselX << ChassisFault([](C &c) { c.wrongCommandBytes(1); }) << true;
    QTest::newRow("wrong length") << M::TarselX << ChassisFault([](C &c) { c.wrongDataCounts(1); })
                                  << true;
    QTest::newRow("wrong length, Tarsel")
        << M::Tarsel << ChassisFault([](C &c) { c.wrongDataCounts(1); }) << true;
}

void TestFaultMatrix::checkPassingFault()
{
    QFETCH(Sim::Model, model);
    QFETCH(ChassisFault, fault);
    QFETCH(bool, sentAgain);

    QStringList logSoFar;
    SettingsView *page = connectNamed(model, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    const QPointer<SettingsView> kept(page);
    Sim::SimulatedChassis &faulty = *chassis.front();
    OutcomeClock outcomes([&faulty] { return faulty.receivedCount(); });
    page->installEventFilter(&outcomes);
    // Switched on right after an answer, in the pause between polls: no request is under way.
    QTRY_VERIFY_WITH_TIMEOUT(outcomes.count() > 0, 5000);
    const int before = outcomes.count();

    const CpuWindow cpu;
    fault(faulty);
    // Two polls answered after the fault.
    QTRY_VERIFY_WITH_TIMEOUT(!kept || outcomes.count() >= before + 2, 15000);
    QVERIFY2(kept, "the chassis lost its tab");
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(kept->device.name(), GivenName);
    qInfo("%s", qPrintable(cpu.describe()));
    QVERIFY2(cpu.share() < SpinBound, qPrintable(cpu.describe()));
    // A poll asks a Tarsel one question and a Tarsel-X three.
    const int perPoll = model == Sim::Model::TarselX ? 3 : 1;
    const int repeated
        = outcomes.requestsAt(before + 1) - outcomes.requestsAt(before - 1) - 2 * perPoll;
    if (sentAgain)
        QVERIFY2(repeated > 0, "no request was sent again");
    else
        QCOMPARE(repeated, 0);

    closeWindow();
    checkRecords(model, logSoFar, 1);
}

// ---- Faults that last: the chassis is dropped, and found again once the fault is gone ---------

void TestFaultMatrix::silencedChassis_data()
{
    addLastingColumns();
    QTest::newRow("silence for good")
        << M::TarselX << ChassisFault([](C &c) { c.setSilent(true); });
    QTest::newRow("silence for good, Tarsel")
        << M::Tarsel << ChassisFault([](C &c) { c.setSilent(true); });
    QTest::newRow("every reply later than both transmissions")
        << M::TarselX << ChassisFault([](C &c) { c.setReplyDelay(6000); });
}

void TestFaultMatrix::damagedEveryReply_data()
{
    addLastingColumns();
    QTest::newRow("bad checksum on every reply")
        << M::TarselX << ChassisFault([](C &c) { c.corruptChecksums(-1); });
    QTest::newRow("wrong command on every reply, Tarsel")
        << M::Tarsel << ChassisFault([](C &c) { c.wrongCommandBytes(-1); });
    QTest::newRow("wrong length on every reply")
        << M::TarselX << ChassisFault([](C &c) { c.wrongDataCounts(-1); });
}

void TestFaultMatrix::checkLastingFault()
{
    QFETCH(Sim::Model, model);
    QFETCH(ChassisFault, fault);

    QStringList logSoFar;
    SettingsView *page = connectNamed(model, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    const QPointer<SettingsView> dropped(page);
    Sim::SimulatedChassis &faulty = *chassis.front();

    const CpuWindow cpu;
    fault(faulty);
    QTRY_VERIFY_WITH_TIMEOUT(!dropped, DropTimeoutMs);
    checkKeptAsLost(model);
    // The search goes on asking the faulty chassis and does not take it for a good one. A port
    // that has had a chassis rests at most the first quiet rest between its probes.
    const int asked = faulty.receivedCount();
    QTest::qWait(DeadWindowMs);
    QCOMPARE(connectedTabs(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(faulty.receivedCount() > asked,
                             DeviceSearch::DefaultQuietRestMs + DeadWindowMs);
    checkKeptAsLost(model);
    qInfo("%s", qPrintable(cpu.describe()));
    QVERIFY2(cpu.share() < SpinBound, qPrintable(cpu.describe()));

    // Answering again, it takes its tab back.
    faulty.clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(chassisPage(serialText(model)), FindTimeoutMs);
    QCOMPARE(chassisPage(serialText(model))->device.name(), GivenName);
    QTRY_VERIFY_WITH_TIMEOUT(!lostTab(serialText(model)), 3000);
    QCOMPARE(tabs()->count(), 1);

    closeWindow();
    checkRecords(model, logSoFar, 2);
}

// ---- The operator's changes, answered with refusals, corruption, unexpected statuses or nothing

void TestFaultMatrix::answeredChange_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::addColumn<ChassisFault>("fault");
    QTest::addColumn<OperatorChange>("change");
    // What the operator is told (a part of the message box's text); empty: nothing.
    QTest::addColumn<QString>("message");
    // The chassis keeps its tab; otherwise it is dropped and found again.
    QTest::addColumn<bool>("kept");
    // Start blocks in the event log: one per full read (a firmware update reads the chassis again).
    QTest::addColumn<int>("starts");

    const OperatorChange store(storeConfiguration);
    const OperatorChange setModule(changeModuleSetting);
    const auto status = [](quint8 status) {
        return ChassisFault([status](C &c) { c.forceConfigStatus(status, 1); });
    };
    const QString refused = QStringLiteral("они не соответсвуют допустимым");
    const QString corrupted = QStringLiteral("невозможна из-за повреждения памяти");
    QTest::newRow("store refused") << M::TarselX << status(2) << store << refused << true << 1;
    QTest::newRow("store: memory corrupted")
        << M::TarselX << status(5) << store << corrupted << true << 1;
    QTest::newRow("store: memory corrupted, Tarsel")
        << M::Tarsel << status(5) << store << corrupted << true << 1;
    QTest::newRow("store: unexpected status")
        << M::TarselX << status(1) << store << QStringLiteral("неожиданный ответ (код 1)") << true
        << 1;
    QTest::newRow("module setting refused")
        << M::TarselX << status(2) << setModule << refused << true << 1;
    QTest::newRow("module setting: unexpected status")
        << M::TarselX << status(3) << setModule << QStringLiteral("неожиданный ответ (код 3)")
        << true << 1;
    QTest::newRow("firmware: the boot loader aborts the transfer")
        << M::TarselX << ChassisFault([](C &c) { c.setBootFault(C::BootFault::Abort, 2, -1); })
        << OperatorChange(updateFirmware)
        << QStringLiteral("во время передачи прошивки на устройство") << true << 2;
    QTest::newRow("firmware: damaged packets from the boot loader")
        << M::TarselX << ChassisFault([](C &c) { c.setBootFault(C::BootFault::BadCrc, 2, 1); })
        << OperatorChange(updateFirmware) << QStringLiteral("успешно обновлено") << true << 2;
    QTest::newRow("store unanswered") << M::TarselX << ChassisFault([](C &c) { c.setSilent(true); })
                                      << store << QString() << false << 2;
    // A Tarsel's store is sent once: one lost answer loses the chassis.
    QTest::newRow("store answer lost, Tarsel")
        << M::Tarsel << ChassisFault([](C &c) { c.dropReplies(1); }) << store << QString() << false
        << 2;
}

void TestFaultMatrix::answeredChange()
{
    QFETCH(Sim::Model, model);
    QFETCH(ChassisFault, fault);
    QFETCH(OperatorChange, change);
    QFETCH(QString, message);
    QFETCH(bool, kept);
    QFETCH(int, starts);

    QStringList logSoFar;
    SettingsView *page = connectNamed(model, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    const QPointer<SettingsView> watched(page);
    Sim::SimulatedChassis &faulty = *chassis.front();
    OutcomeClock outcomes([&faulty] { return faulty.receivedCount(); });
    page->installEventFilter(&outcomes);
    const ModalDialogs boxes;

    const CpuWindow cpu;
    fault(faulty);
    change(page);
    if (kept) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 20000);
        QVERIFY2(boxes.texts.front().contains(message), qPrintable(boxes.texts.front()));
        // Polling goes on after the answer.
        const int answered = outcomes.count();
        QTRY_VERIFY_WITH_TIMEOUT(!watched || outcomes.count() >= answered + 2, 8000);
        QVERIFY2(watched, "the chassis lost its tab");
        QCOMPARE(tabs()->count(), 1);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!watched, DropTimeoutMs);
        faulty.clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(chassisPage(serialText(model)), FindTimeoutMs);
        QCOMPARE(chassisPage(serialText(model))->device.name(), GivenName);
    }
    qInfo("%s", qPrintable(cpu.describe()));
    QVERIFY2(cpu.share() < SpinBound, qPrintable(cpu.describe()));
    QCOMPARE(boxes.texts.size(), message.isEmpty() ? 0 : 1);

    closeWindow();
    checkRecords(model, logSoFar, starts);
}

// The operator has not yet closed a dialog of the chassis' page when the chassis goes away: the
// tab goes at once, the page once the dialog is closed.
void TestFaultMatrix::goneWhileDialogOpen_data()
{
    QTest::addColumn<ChassisFault>("fault");
    QTest::addColumn<OperatorChange>("change");
    QTest::newRow("message about a refused store")
        << ChassisFault([](C &c) { c.forceConfigStatus(2, 1); })
        << OperatorChange(storeConfiguration);
    QTest::newRow("file dialog of a backup")
        << ChassisFault([](C &) {}) << OperatorChange([](SettingsView *page) {
               QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("createBackupBtn")),
                                 Qt::LeftButton);
           });
}

void TestFaultMatrix::goneWhileDialogOpen()
{
    QFETCH(ChassisFault, fault);
    QFETCH(OperatorChange, change);

    QStringList logSoFar;
    SettingsView *page = connectNamed(Sim::Model::TarselX, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    const QPointer<SettingsView> dropped(page);
    ModalDialogs boxes;
    boxes.whileOpen = [this] { unplugKeepingPath(*chassis.front()); };
    QElapsedTimer sinceTabGone;
    bool pageKeptWhileOpen = false;
    boxes.keepOpen = [this, &sinceTabGone, &pageKeptWhileOpen, &dropped] {
        if (connectedTabs() > 0)
            return true;
        if (!sinceTabGone.isValid())
            sinceTabGone.start();
        pageKeptWhileOpen = !dropped.isNull();
        return sinceTabGone.elapsed() < 500;
    };

    fault(*chassis.front());
    change(page);
    QTRY_VERIFY_WITH_TIMEOUT(!dropped, DropTimeoutMs);
    QVERIFY(sinceTabGone.isValid());
    QVERIFY(pageKeptWhileOpen);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    checkKeptAsLost(Sim::Model::TarselX);

    Sim::SimulatedChassis *again = plugChassis(Sim::Model::TarselX);
    QVERIFY(again);
    catalog->add(again->slavePath());
    QTRY_VERIFY_WITH_TIMEOUT(chassisPage(serialText(Sim::Model::TarselX)), FindTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!lostTab(serialText(Sim::Model::TarselX)), 3000);
    QCOMPARE(tabs()->count(), 1);

    closeWindow();
    checkRecords(Sim::Model::TarselX, logSoFar, 2);
}

// The chassis is unplugged while the operator chooses a backup to restore in the file dialog; the
// operator then picks the file. Nothing reaches the page's model, no report says "restored", and
// the operator is told that the chassis is gone; the page goes once that message is closed.
void TestFaultMatrix::restoreAfterUnplug()
{
    QStringList logSoFar;
    SettingsView *page = connectNamed(Sim::Model::TarselX, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    // A backup of the chassis with another frequency in slot 0.
    const quint32 kHz = page->device.module(0)->frequency();
    const QString path = workDir->filePath(QStringLiteral("backup.xml"));
    {
        XmlSerializer serializer;
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly | QIODevice::Text));
        QVERIFY(serializer.write(buffer, page->device));
        QByteArray xml = buffer.data();
        const QByteArray was = "<frequency>" + backupFrequencyText(kHz).toLatin1() + "<";
        QVERIFY(xml.contains(was));
        xml.replace(was, "<frequency>" + backupFrequencyText(kHz + 8000).toLatin1() + "<");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(xml), qint64(xml.size()));
    }

    const QPointer<SettingsView> dropped(page);
    ModalDialogs dialogs;
    // A restore that reached the model would retune slot 0.
    int retunes = 0;
    QObject::connect(page->device.module(0), &Module::frequencyChanged, &dialogs,
                     [&retunes] { ++retunes; });
    dialogs.whileOpen = [this] {
        if (qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            unplugKeepingPath(*chassis.front());
    };
    // The file dialog stays open until the chassis' tab is gone.
    dialogs.keepOpen = [this] {
        return qobject_cast<QFileDialog *>(QApplication::activeModalWidget())
            && connectedTabs() > 0;
    };
    dialogs.answer = [&path](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return false;
        // Typed into the name field, as the operator would.
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        name->setText(path);
        QMetaObject::invokeMethod(files, "accept"); // as the "Open" button does
        return true;
    };

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("restoreBackupBtn")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dropped, DropTimeoutMs);
    QCOMPARE(dialogs.texts.size(), 2);
    QCOMPARE(dialogs.texts[0], QStringLiteral("Выберите файл настроек для восстановления"));
    QCOMPARE(dialogs.texts[1],
             QStringLiteral("Устройство Tarsel-X %1 отключено: настройки из файла не "
                            "восстановлены и не сохранены.")
                 .arg(serialText(Sim::Model::TarselX)));
    QCOMPARE(retunes, 0);
    QVERIFY(!QApplication::activeModalWidget());
    checkKeptAsLost(Sim::Model::TarselX);

    closeWindow();
    checkRecords(Sim::Model::TarselX, logSoFar, 1);
}

// ---- A device that goes away (cable pulled), plugged in again later --------------------------

void TestFaultMatrix::vanishingDevice_data()
{
    QTest::addColumn<Sim::Model>("model");
    // Gone while the program waits for its reply, or between two polls.
    QTest::addColumn<bool>("whileAsked");
    QTest::newRow("Tarsel-X, while asked") << Sim::Model::TarselX << true;
    QTest::newRow("Tarsel-X, between polls") << Sim::Model::TarselX << false;
    QTest::newRow("Tarsel, while asked") << Sim::Model::Tarsel << true;
}

void TestFaultMatrix::vanishingDevice()
{
    QFETCH(Sim::Model, model);
    QFETCH(bool, whileAsked);

    QStringList logSoFar;
    SettingsView *page = connectNamed(model, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    const QPointer<SettingsView> dropped(page);
    Sim::SimulatedChassis &going = *chassis.front();

    // The window covers the time a reader would spin on the dead port until its deadlines.
    const CpuWindow cpu;
    if (whileAsked) {
        const int asked = going.receivedCount();
        going.setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(going.receivedCount() > asked, 5000);
    }
    unplugKeepingPath(going);
    QTRY_VERIFY_WITH_TIMEOUT(!dropped, DropTimeoutMs);
    QTest::qWait(DeadWindowMs);
    checkKeptAsLost(model);
    qInfo("%s", qPrintable(cpu.describe()));
    QVERIFY2(cpu.share() < SpinBound, qPrintable(cpu.describe()));

    // Plugged in again, it comes back on another device path, into its own tab.
    Sim::SimulatedChassis *again = plugChassis(model);
    QVERIFY(again);
    catalog->add(again->slavePath());
    QTRY_VERIFY_WITH_TIMEOUT(chassisPage(serialText(model)), FindTimeoutMs);
    QCOMPARE(chassisPage(serialText(model))->device.name(), GivenName);
    QTRY_VERIFY_WITH_TIMEOUT(!lostTab(serialText(model)), 3000);
    QCOMPARE(tabs()->count(), 1);

    closeWindow();
    checkRecords(model, logSoFar, 2);
}

// ---- Ports without a chassis in the catalog, before a real one ---------------------------------

// The cable is pulled while the firmware goes to the chassis, whose slot 12 is in alarm: the tab
// stays with that alarm, and the chassis plugged in again takes it back.
void TestFaultMatrix::lostMidUpdateKeepsItsAlarm()
{
    QStringList logSoFar;
    SettingsView *page = connectNamed(Sim::Model::TarselX, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    const QPointer<SettingsView> dropped(page);
    Sim::SimulatedChassis &going = *chassis.front();
    going.setPllFailure(12, true);
    QTRY_VERIFY_WITH_TIMEOUT(page->device.hasErrors(), 5000);
    const ModalDialogs boxes;
    updateFirmware(page);
    QTRY_VERIFY_WITH_TIMEOUT(going.blocksAccepted() > 0, 20000);
    unplugKeepingPath(going);
    QTRY_VERIFY_WITH_TIMEOUT(!dropped, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
    checkKeptAsLost(Sim::Model::TarselX);
    LostChassisPage *lost = lostTab(serialText(Sim::Model::TarselX));
    const QString state = lost->findChild<QLabel *>(QStringLiteral("lostState"))->text();
    QVERIFY2(state.contains(QStringLiteral("Слот 12")), qPrintable(state));

    Sim::SimulatedChassis *again = plugChassis(Sim::Model::TarselX);
    QVERIFY(again);
    catalog->add(again->slavePath());
    QTRY_VERIFY_WITH_TIMEOUT(chassisPage(serialText(Sim::Model::TarselX)), FindTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!lostTab(serialText(Sim::Model::TarselX)), 3000);
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(chassisPage(serialText(Sim::Model::TarselX))->device.name(), GivenName);
}

void TestFaultMatrix::portWithoutChassis_data()
{
    QTest::addColumn<ForeignPort>("makePort");
    // It answers the identification like a chassis: it gets a tab until its full read fails.
    QTest::addColumn<bool>("passesIdentification");

    QTest::newRow("path that does not exist")
        << ForeignPort([](const QString &dir, std::vector<std::shared_ptr<void>> &) {
               return dir + QStringLiteral("/ttyGone");
           })
        << false;
    QTest::newRow("file that is not a terminal")
        << ForeignPort([](const QString &dir, std::vector<std::shared_ptr<void>> &) {
               const QString path = dir + QStringLiteral("/ttyFile");
               QFile file(path);
               file.open(QIODevice::WriteOnly);
               file.write("not a terminal");
               return path;
           })
        << false;
    QTest::newRow("terminal held open by another program")
        << ForeignPort([](const QString &, std::vector<std::shared_ptr<void>> &keep) {
               auto terminal = std::make_shared<PseudoTerminal>();
               auto holder = std::make_shared<QSerialPort>(terminal->slavePath());
               holder->open(QIODevice::ReadWrite);
               keep.push_back(terminal);
               keep.push_back(holder);
               return terminal->slavePath();
           })
        << false;
    QTest::newRow("terminal whose far end is gone")
        << ForeignPort([](const QString &, std::vector<std::shared_ptr<void>> &keep) {
               auto terminal = std::make_shared<PseudoTerminal>();
               terminal->closeMaster();
               keep.push_back(terminal);
               return terminal->slavePath();
           })
        << false;
    QTest::newRow("device of another kind") << peer([](const QByteArray &request) {
        return identifyReply(request, QByteArray::fromHex("00000000001006000100"));
    }) << false;
    QTest::newRow("identification reply with three data bytes")
        << peer([](const QByteArray &request) {
               return identifyReply(request, QByteArray::fromHex("393000"));
           })
        << false;
    QTest::newRow("device that echoes every request")
        << peer([](const QByteArray &request) { return request; }) << false;
    QTest::newRow("device that answers with noise")
        << peer([](const QByteArray &) { return QByteArray::fromHex("00135affa50142a5"); })
        << false;
    QTest::newRow("device that answers only the identification like a Tarsel")
        << peer([](const QByteArray &request) {
               return identifyReply(request, QByteArray::fromHex("3930"));
           })
        << true;
}

void TestFaultMatrix::portWithoutChassis()
{
    QFETCH(ForeignPort, makePort);
    QFETCH(bool, passesIdentification);

    const QString foreignPath = makePort(workDir->path(), foreign);
    Sim::SimulatedChassis *real = plugChassis(Sim::Model::TarselX);
    QVERIFY(real);
    openWindow({foreignPath, real->slavePath()});
    const QString serial = serialText(Sim::Model::TarselX);
    QTRY_VERIFY_WITH_TIMEOUT(chassisPage(serial), FindTimeoutMs);
    const QPointer<SettingsView> kept(chassisPage(serial));

    const CpuWindow cpu;
    if (passesIdentification) {
        // Shown while it is being read; dropped when the read goes unanswered; found again. The
        // search may find it again within milliseconds, so its page is followed, not the count.
        QTRY_COMPARE_WITH_TIMEOUT(tabs()->count(), 2, FindTimeoutMs);
        const QPointer<QWidget> foreignPage(tabs()->widget(tabs()->indexOf(kept) == 0 ? 1 : 0));
        QVERIFY(foreignPage && foreignPage.data() != kept.data());
        QTRY_VERIFY_WITH_TIMEOUT(!foreignPage, DropTimeoutMs);
    } else {
        // The search goes on probing the foreign port, which never becomes a tab.
        QTest::qWait(DeadWindowMs);
        QCOMPARE(tabs()->count(), 1);
    }
    QVERIFY2(kept, "the chassis lost its tab");
    QVERIFY(tabs()->indexOf(kept) >= 0);
    qInfo("%s", qPrintable(cpu.describe()));
    QVERIFY2(cpu.share() < SpinBound, qPrintable(cpu.describe()));

    closeWindow();
    // Only the chassis has a name and a log.
    const auto names = storedNames(workDir->path());
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.value(QStringLiteral("Tarsel-X")).keys(), QStringList({serial}));
    const QStringList logs = QDir(workDir->path() + QStringLiteral("/logs"))
                                 .entryList({QStringLiteral("*.log")}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.front().startsWith(serial));
}

// A device that answers the identification but never the full read: after two failed reads in a
// row its port rests, the searching page says why, and it gets at most one tab per rest period.
void TestFaultMatrix::identificationOnlyPortRests()
{
    constexpr int RestMs = 6000;
    const QString path = peer([](const QByteArray &request) {
        return identifyReply(request, QByteArray::fromHex("3930"));
    })(workDir->path(), foreign);
    openWindow({path}, RestMs);

    // Every page the port gets, with the time it appeared.
    QElapsedTimer clock;
    clock.start();
    QList<QPointer<QWidget>> pages;
    QList<qint64> shownAt;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (int i = 0; i < tabs()->count(); ++i) {
            QWidget *page = tabs()->widget(i);
            if (!pages.contains(page)) {
                pages << page;
                shownAt << clock.elapsed();
            }
        }
    });
    watch.start(20);
    const auto allGone = [&pages] {
        return std::all_of(pages.begin(), pages.end(),
                           [](const QPointer<QWidget> &p) { return !p; });
    };
    const auto portLines
        = [this] { return window->findChild<QLabel *>(QStringLiteral("portProblemsLbl"))->text(); };
    const QString restingLine = path + QStringLiteral(": отвечает, но не передает конфигурацию");

    QTRY_VERIFY_WITH_TIMEOUT(pages.size() == 2 && allGone(), 2 * (FindTimeoutMs + DropTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(portLines(), restingLine, FindTimeoutMs);
    QVERIFY(searching());
    const qint64 restSeenAt = clock.elapsed();

    // Tried again only after the rest; one failed read then sends it back to rest.
    QTRY_VERIFY_WITH_TIMEOUT(pages.size() == 3, RestMs + FindTimeoutMs);
    QVERIFY2(shownAt.at(2) - restSeenAt >= RestMs - 500,
             qPrintable(
                 QStringLiteral("third tab %1 ms into the rest").arg(shownAt.at(2) - restSeenAt)));
    QTRY_VERIFY_WITH_TIMEOUT(allGone(), DropTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(portLines(), restingLine, FindTimeoutMs);
    QTest::qWait(DeadWindowMs);
    QCOMPARE(pages.size(), 3);
    closeWindow();
}

// ---- A firmware update, once asked for, runs once -------------------------------------------

using WindowAction = std::function<void(MainWindow *window, QProgressDialog *dialog)>;
Q_DECLARE_METATYPE(WindowAction)

void TestFaultMatrix::updateWhileOperatorPresses_data()
{
    // Done once the progress dialog is shown (none: at once, while the update is still queued),
    // then "(обновить)" is clicked again.
    QTest::addColumn<WindowAction>("action");
    // The text of the message it gets, if any.
    QTest::addColumn<QString>("message");
    QTest::newRow("second click before the update starts") << WindowAction() << QString();
    QTest::newRow("Escape on the progress dialog") << WindowAction(
        [](MainWindow *, QProgressDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); })
                                                   << QString();
    QTest::newRow("progress dialog closed")
        << WindowAction([](MainWindow *, QProgressDialog *dialog) { dialog->close(); })
        << QString();
    QTest::newRow("main window closed")
        << WindowAction([](MainWindow *window, QProgressDialog *) { window->close(); })
        << QStringLiteral("Идет обновление прошивки устройства «%1» (%2). Программу можно закрыть "
                          "после его окончания.")
               .arg(GivenName, serialText(Sim::Model::TarselX));
}

void TestFaultMatrix::updateWhileOperatorPresses()
{
    QFETCH(WindowAction, action);
    QFETCH(QString, message);

    QStringList logSoFar;
    SettingsView *page = connectNamed(Sim::Model::TarselX, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    const QPointer<SettingsView> watched(page);
    ModalDialogs boxes;
    updateFirmware(page);
    if (action) {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()),
                                 5000);
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        action(window.get(), dialog);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), message.isEmpty() ? 0 : 1, 2000);
        QVERIFY(dialog->isVisible());
        QVERIFY(window->isVisible());
    }
    updateFirmware(page);
    const QString done = QStringLiteral("Программное обеспечение устройства успешно обновлено.");
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.contains(done), 30000);
    // The full read after the update (its event log starts again), then polling: nothing else was
    // queued behind it.
    QTRY_VERIFY_WITH_TIMEOUT(chassisPage(serialText(Sim::Model::TarselX)), 8000);
    QTRY_COMPARE_WITH_TIMEOUT(logLines(workDir->path()).filter(StartLine).size(), 2, 8000);
    const int asked = chassis.front()->receivedCount();
    QTRY_VERIFY_WITH_TIMEOUT(chassis.front()->receivedCount() > asked + 2, 5000);
    QCOMPARE(chassis.front()->flashCount(), 1);
    QCOMPARE(boxes.texts, message.isEmpty() ? QStringList({done}) : QStringList({message, done}));
    QVERIFY(window->findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(watched);
    QCOMPARE(tabs()->count(), 1);
    QVERIFY(window->isVisible());

    closeWindow();
    checkRecords(Sim::Model::TarselX, logSoFar, 2);
}

// ---- Edits not yet stored in a chassis that goes away ------------------------------------------

void TestFaultMatrix::lostWithUnsavedChanges_data()
{
    QTest::addColumn<Sim::Model>("model");
    QTest::newRow("Tarsel-X") << Sim::Model::TarselX;
    QTest::newRow("Tarsel") << Sim::Model::Tarsel;
}

void TestFaultMatrix::lostWithUnsavedChanges()
{
    QFETCH(Sim::Model, model);

    QStringList logSoFar;
    SettingsView *page = connectNamed(model, &logSoFar);
    QVERIFY2(page, "the chassis was not found and named");
    const QPointer<SettingsView> dropped(page);
    changeModuleSetting(page);
    QVERIFY(page->hasUnsavedChanges());
    const QString what = page->unsavedChanges();
    QVERIFY2(what.startsWith(QStringLiteral("слот 0 (")), qPrintable(what));
    auto *overview = tabs()->tabBar()->tabButton(0, QTabBar::LeftSide);
    QVERIFY(overview->findChild<QLabel *>(QStringLiteral("deviceNameLbl"))
                ->text()
                .startsWith(QStringLiteral("* ")));
    // Answered before it goes (a Tarsel-X takes the setting at once).
    QTest::qWait(300);

    unplugKeepingPath(*chassis.front());
    QTRY_VERIFY_WITH_TIMEOUT(!dropped, DropTimeoutMs);
    const QString lost
        = QStringLiteral("Связь с устройством потеряна, несохраненные изменения утеряны: ") + what;
    QStringList lines = logLines(workDir->path());
    QCOMPARE(lines.filter(lost).size(), 1);
    QVERIFY(lines.last().endsWith(lost));

    Sim::SimulatedChassis *again = plugChassis(model);
    QVERIFY(again);
    catalog->add(again->slavePath());
    QTRY_VERIFY_WITH_TIMEOUT(chassisPage(serialText(model)), FindTimeoutMs);
    QVERIFY(!chassisPage(serialText(model))->hasUnsavedChanges());
    // Nothing to ask when the window closes.
    QVERIFY(window->close());

    closeWindow();
    lines = logLines(workDir->path());
    QCOMPARE(lines.filter(lost).size(), 1);
    checkRecords(model, logSoFar, 2);
}

QTEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
